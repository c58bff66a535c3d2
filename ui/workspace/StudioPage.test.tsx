import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Job } from "../core/records";
import { currentPath, jsonResponse, renderAt, stubFetch } from "../core/test-utils";
import { StudioPage } from "./StudioPage";

const job = (fields: Partial<Job> & Pick<Job, "id" | "status">): Job => ({
  source_filename: `file-${fields.id}.mp4`,
  ...fields,
});

const longLine = "x".repeat(120);

const JOBS: Job[] = [
  job({ id: 1, status: "completed", title: "Інтерв'ю", duration_sec: 3725.4, final_duration_sec: 61 }),
  job({ id: 2, status: "rendering", message: "", progress: 40 }),
  job({ id: 3, status: "failed", error: `${longLine}\nдругий рядок` }),
  job({ id: 4, status: "transcribing", title: "Подкаст", message: "Розпізнаю мову", progress: 12.5 }),
  job({ id: 5, status: "cancelled" }),
  job({ id: 6, status: "archived_by_admin", title: "" }),
  job({ id: 7, status: "completed" }),
  job({ id: 8, status: "failed" }),
];

function rowOf(name: string): HTMLElement {
  return screen.getByText(name).closest(".job-row") as HTMLElement;
}

function buttonsOf(row: HTMLElement): string[] {
  return within(row)
    .queryAllByRole("button")
    .map((b) => b.textContent ?? "");
}

async function advance(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("StudioPage rows", () => {
  it("splits the jobs into the two groups in the server's order", async () => {
    stubFetch(() => jsonResponse(JOBS));
    renderAt("/", <StudioPage />);
    await screen.findByText("Інтерв'ю");

    const [working, results] = screen.getAllByRole("heading", { level: 2 });
    expect(working).toHaveTextContent("В роботі");
    expect(results).toHaveTextContent("Результати");
    const names = (heading: HTMLElement) =>
      Array.from(heading.nextElementSibling!.querySelectorAll(".name")).map((n) => n.textContent);
    expect(names(working)).toEqual(["file-2.mp4", "Подкаст"]);
    expect(names(results)).toEqual([
      "Інтерв'ю",
      "file-3.mp4",
      "file-5.mp4",
      "file-6.mp4",
      "file-7.mp4",
      "file-8.mp4",
    ]);
    expect(screen.queryByText("Тут з'являться ваші обробки.")).not.toBeInTheDocument();
  });

  it.each([
    ["file-2.mp4", "Рендер", "status-chip working", "Рендер", ["Скасувати"], "40%"],
    ["Подкаст", "Розпізнаю мову", "status-chip working", "Транскрипція", ["Скасувати"], "12.5%"],
    ["Інтерв'ю", "1:02:05 → 1:01", "status-chip done", "Готово", ["Видалити"], null],
    ["file-7.mp4", "0:00 → 0:00", "status-chip done", "Готово", ["Видалити"], null],
    ["file-3.mp4", longLine.slice(0, 90), "status-chip failed", "Помилка", ["Повторити", "Видалити"], null],
    ["file-8.mp4", "Помилка", "status-chip failed", "Помилка", ["Повторити", "Видалити"], null],
    ["file-5.mp4", "Скасовано", "status-chip failed", "Скасовано", ["Повторити", "Видалити"], null],
    ["file-6.mp4", "archived_by_admin", "status-chip", "archived_by_admin", ["Видалити"], null],
  ])("row %s reads %s with chip %s", async (name, meta, chipClass, chipText, buttons, width) => {
    stubFetch(() => jsonResponse(JOBS));
    renderAt("/", <StudioPage />);
    await screen.findByText(name);

    const row = rowOf(name);
    expect(row.querySelector(".meta")).toHaveTextContent(new RegExp(`^${meta}$`));
    const chip = row.querySelector("span[class^=status-chip]") as HTMLElement;
    expect(chip.className).toBe(chipClass);
    expect(chip).toHaveTextContent(chipText);
    expect(buttonsOf(row)).toEqual(buttons);
    const fill = row.querySelector(".progress-track > .progress-fill") as HTMLElement | null;
    expect(fill?.style.width ?? null).toBe(width);
  });
});

describe("StudioPage polling", () => {
  it("asks every 2500 ms whether or not the last answer came, and stops when left", async () => {
    const fetchMock = stubFetch(() => new Promise<Response>(() => {}));
    const { unmount } = renderAt("/", <StudioPage />);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock.mock.calls[0][0]).toBe("/api/jobs");

    await advance(2499);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    await advance(5000);
    expect(fetchMock).toHaveBeenCalledTimes(4);

    unmount();
    await advance(10000);
    expect(fetchMock).toHaveBeenCalledTimes(4);
  });

  it("shows nothing until a poll succeeds, then the empty state, and keeps the list through failures", async () => {
    const answers: Array<() => Response> = [
      () => jsonResponse({ detail: "Сервер зайнятий" }, 500),
      () => jsonResponse([]),
      () => jsonResponse([job({ id: 9, status: "queued" })]),
      () => jsonResponse({ detail: "Сервер зайнятий" }, 503),
    ];
    const fetchMock = stubFetch(() => answers.shift()!());
    renderAt("/", <StudioPage />);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    await act(async () => {});
    expect(screen.getByText(/Завантажте сире відео/).nextElementSibling).toBeNull();

    await advance(2500);
    await screen.findByText("Тут з'являться ваші обробки.");
    expect(screen.getByRole("link", { name: "Почати першу обробку" })).toHaveAttribute("href", "#/new");
    expect(screen.queryByRole("heading", { level: 2 })).not.toBeInTheDocument();

    await advance(2500);
    await screen.findByText("file-9.mp4");
    expect(screen.queryByText("Тут з'являться ваші обробки.")).not.toBeInTheDocument();
    expect(screen.getByText("У черзі", { selector: ".meta" })).toBeInTheDocument();

    await advance(2500);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(4));
    await act(async () => {});
    expect(screen.getByText("file-9.mp4")).toBeInTheDocument();
  });

  it("lets the later of two overlapping answers win", async () => {
    const pending: Array<(r: Response) => void> = [];
    stubFetch(() => new Promise<Response>((resolve) => pending.push(resolve)));
    renderAt("/", <StudioPage />);
    await advance(2500);
    expect(pending).toHaveLength(2);

    await act(async () => pending[1](jsonResponse([job({ id: 1, status: "queued", title: "Нове" })])));
    await screen.findByText("Нове");
    await act(async () => pending[0](jsonResponse([job({ id: 1, status: "queued", title: "Старе" })])));
    await screen.findByText("Старе");
  });
});

describe("StudioPage actions", () => {
  function serve(extra: (method: string, path: string) => Response | undefined) {
    return stubFetch((method, path) => extra(method, path) ?? jsonResponse(JOBS));
  }

  it.each([
    ["Скасувати", "file-2.mp4", "POST", "/api/jobs/2/cancel"],
    ["Повторити", "file-5.mp4", "POST", "/api/jobs/5/retry"],
  ])("%s on %s sends %s %s and stays on the dashboard", async (label, name, method, path) => {
    const fetchMock = serve(() => undefined);
    renderAt("/", <StudioPage />);
    await screen.findByText(name);

    fireEvent.click(within(rowOf(name)).getByRole("button", { name: label }));
    await waitFor(() => expect(fetchMock.mock.calls.some(([url, init]) => url === path && init?.method === method)).toBe(true));
    expect(currentPath()).toBe("/");
    expect(screen.getByText(name)).toBeInTheDocument();
  });

  it("sends nothing when the deletion is declined", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    const fetchMock = serve(() => undefined);
    renderAt("/", <StudioPage />);
    await screen.findByText("file-7.mp4");

    fireEvent.click(within(rowOf("file-7.mp4")).getByRole("button", { name: "Видалити" }));
    expect(confirm).toHaveBeenCalledWith("Видалити обробку разом із файлами?");
    await act(async () => {});
    expect(fetchMock.mock.calls.filter(([, init]) => init?.method === "DELETE")).toHaveLength(0);
    expect(screen.getByText("file-7.mp4")).toBeInTheDocument();
    expect(currentPath()).toBe("/");
  });

  it.each([
    ["succeeds", jsonResponse({ ok: true }), false],
    ["fails", jsonResponse({ detail: "Не знайдено" }, 404), true],
    ["answers with an empty body", new Response("", { status: 200 }), true],
  ])("a confirmed deletion that %s leaves the row: %s", async (_case, answer, rowStays) => {
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const deletes: string[] = [];
    serve((method, path) => {
      if (method !== "DELETE") return undefined;
      deletes.push(path);
      return answer;
    });
    renderAt("/", <StudioPage />);
    await screen.findByText("file-7.mp4");

    fireEvent.click(within(rowOf("file-7.mp4")).getByRole("button", { name: "Видалити" }));
    await waitFor(() => expect(deletes).toEqual(["/api/jobs/7"]));
    if (rowStays) {
      await act(async () => {});
      expect(screen.getByText("file-7.mp4")).toBeInTheDocument();
    } else {
      await waitFor(() => expect(screen.queryByText("file-7.mp4")).not.toBeInTheDocument());
    }
    expect(currentPath()).toBe("/");
  });

  it("opens the job page on a click elsewhere in the row", async () => {
    serve(() => undefined);
    renderAt("/", <StudioPage />);
    await screen.findByText("Подкаст");

    fireEvent.click(rowOf("Подкаст").querySelector(".meta")!);
    expect(currentPath()).toBe("/job/4");
  });
});
