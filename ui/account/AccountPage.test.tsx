import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { jsonResponse, stubFetch } from "../core/test-utils";
import type { Me, Memory } from "../core/records";
import { AccountPage } from "./AccountPage";
import { drain } from "./eventLoopTurns";

const EMPTY_TEXT = "Поки порожньо. Пам'ять наповнюється з ваших правок і розмов з агентом.";

function meWith(user: Partial<Me["user"]>, usage: Partial<Me["usage"]> = {}): Me {
  return {
    user: { email: "olena@example.com", name: "Олена", role: "user", ...user },
    usage: { minutes_used: 30, minutes_limit: 120, ...usage },
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

/** A server whose memory list and password answers each test chooses. */
function serve({
  memories = [] as Memory[] | Promise<Response>,
  password = () => jsonResponse({ ok: true }) as Response | Promise<Response>,
  deleteMemory = () => jsonResponse({ ok: true }) as Response,
} = {}) {
  return stubFetch((method, path) => {
    if (method === "GET" && path === "/api/memories")
      return Array.isArray(memories) ? jsonResponse(memories) : memories;
    if (method === "POST" && path === "/api/auth/password") return password();
    if (method === "DELETE" && path.startsWith("/api/memories/")) return deleteMemory();
    throw new Error(`unexpected ${method} ${path}`);
  });
}

function showPage(me: Me = meWith({}), refresh = vi.fn()) {
  // The page reads no route, so it renders without the router and can be re-rendered with new inputs.
  const view = render(<AccountPage me={me} refresh={refresh} />);
  return { ...view, refresh };
}

function passwordFields() {
  return {
    current: screen.getByLabelText("Поточний пароль") as HTMLInputElement,
    next: screen.getByLabelText("Новий пароль (8+)") as HTMLInputElement,
    change: screen.getByRole("button", { name: "Змінити" }),
  };
}

function fillPasswords(current: string, next: string) {
  const fields = passwordFields();
  fireEvent.change(fields.current, { target: { value: current } });
  fireEvent.change(fields.next, { target: { value: next } });
  return fields;
}

describe("quota panel", () => {
  it.each([
    { case: "part of the limit used", user: {}, usage: { minutes_used: 30, minutes_limit: 120 }, width: "25%", figures: ["30", " / 120 хв"], line: "Олена · роль: користувач" },
    { case: "fractional share stays unrounded", user: {}, usage: { minutes_used: 1, minutes_limit: 3 }, width: `${(1 / 3) * 100}%`, figures: ["1", " / 3 хв"], line: "Олена · роль: користувач" },
    { case: "over the limit fills the bar", user: { role: "admin" }, usage: { minutes_used: 150, minutes_limit: 100 }, width: "100%", figures: ["150", " / 100 хв"], line: "Олена · роль: адміністратор" },
    { case: "zero limit leaves the bar empty", user: { name: "" }, usage: { minutes_used: 12.5, minutes_limit: 0 }, width: "0%", figures: ["12.5", " / 0 хв"], line: "— · роль: користувач" },
    { case: "no name and another role", user: { name: null, role: "editor" }, usage: { minutes_used: 0, minutes_limit: 60 }, width: "0%", figures: ["0", " / 60 хв"], line: "— · роль: користувач" },
  ])("$case", ({ user, usage, width, figures, line }) => {
    serve();
    const { container } = showPage(meWith(user, usage));

    expect(container.querySelector<HTMLElement>(".progress-fill")!.style.width).toBe(width);
    const value = container.querySelector(".stat .value")!;
    expect(value.firstChild!.textContent).toBe(figures[0]);
    expect(value.querySelector("span")!.textContent).toBe(figures[1]);
    expect(screen.getByText(line)).toBeInTheDocument();
    expect(screen.getByText("olena@example.com")).toBeInTheDocument();
  });

  it("loads memories and refreshes the user once per showing, and follows a new record without reloading", async () => {
    const fetchMock = serve({ memories: [{ id: 1, content: "Коротші паузи", kind: "style" }] });
    const { refresh, rerender, container } = showPage();
    await screen.findByText("Коротші паузи");
    fillPasswords("old-secret", "");

    rerender(<AccountPage me={meWith({}, { minutes_used: 90 })} refresh={vi.fn()} />);

    expect(refresh).toHaveBeenCalledTimes(1);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(container.querySelector<HTMLElement>(".progress-fill")!.style.width).toBe("75%");
    expect(screen.getByText("Коротші паузи")).toBeInTheDocument();
    expect(passwordFields().current.value).toBe("old-secret");
  });
});

describe("password change", () => {
  it.each([
    { current: "", next: "", enabled: false },
    { current: "", next: "long-enough-new", enabled: false },
    { current: "x", next: "", enabled: false },
    { current: "x", next: "1234567", enabled: false },
    { current: "x", next: "12345678", enabled: true },
    { current: "x", next: "пароль12", enabled: true },
    { current: " ", next: "        ", enabled: true },
    // Four characters outside the basic plane are eight UTF-16 units but only four characters.
    { current: "x", next: "😀😀😀😀", enabled: false },
    { current: "x", next: "😀😀😀😀😀😀😀😀", enabled: true },
  ])("current %#: new $next → enabled: $enabled", ({ current, next, enabled }) => {
    serve();
    showPage();
    const { change } = fillPasswords(current, next);
    if (enabled) expect(change).toBeEnabled();
    else expect(change).toBeDisabled();
  });

  it.each([
    {
      case: "success empties both fields",
      answer: () => jsonResponse({ ok: true }),
      text: "Пароль змінено ✓",
      colour: "var(--ok)",
      kept: ["", ""],
    },
    {
      case: "refusal shows the server's detail and keeps the fields",
      answer: () => jsonResponse({ detail: "Поточний пароль невірний" }, 400, "Bad Request"),
      text: "Поточний пароль невірний",
      colour: "var(--danger)",
      kept: ["old-secret", "new-secret-1"],
    },
    {
      case: "a body that is not JSON shows the status text",
      answer: () => new Response("<html>oops</html>", { status: 502, statusText: "Bad Gateway" }),
      text: "Bad Gateway",
      colour: "var(--danger)",
      kept: ["old-secret", "new-secret-1"],
    },
  ])("$case", async ({ answer, text, colour, kept }) => {
    const fetchMock = serve({ password: answer });
    showPage();
    const { change } = fillPasswords("old-secret", "new-secret-1");

    fireEvent.click(change);

    const message = await screen.findByText(text);
    expect(message).toHaveClass("small", "mt");
    expect(message.style.color).toBe(colour);
    const sent = fetchMock.mock.calls.find(([, init]) => init?.method === "POST")!;
    expect(JSON.parse(String(sent[1]!.body))).toEqual({ current: "old-secret", new: "new-secret-1" });
    const { current, next } = passwordFields();
    expect([current.value, next.value]).toEqual(kept);
  });

  it("removes the last message as soon as the button is clicked again", async () => {
    const second = deferred<Response>();
    let calls = 0;
    serve({ password: () => (++calls === 1 ? jsonResponse({ detail: "Занадто простий" }, 400) : second.promise) });
    showPage();
    const { change } = fillPasswords("old-secret", "new-secret-1");
    fireEvent.click(change);
    await screen.findByText("Занадто простий");

    fireEvent.click(change);

    expect(screen.queryByText("Занадто простий")).not.toBeInTheDocument();
    expect(change).toBeEnabled();
    await act(async () => second.resolve(jsonResponse({ ok: true })));
    expect(screen.getByText("Пароль змінено ✓")).toBeInTheDocument();
  });
});

describe("memory list", () => {
  const MEMORIES: Memory[] = [
    { id: 1, content: "Паузи до 0,4 с", project_id: null, kind: "style" },
    { id: "p-2", content: "Інтро без музики", project_id: 5, kind: "preference" },
    { id: 3, content: "Не різати сміх", kind: "rule" },
    { id: 4, content: "Субтитри знизу", project_id: "", kind: "style" },
    { id: 5, content: "Заставка проєкту", project_id: 0, kind: "brand" },
  ];

  function rowOf(content: string) {
    return screen.getByText(content).closest(".check-row") as HTMLElement;
  }

  it.each([
    { content: "Паузи до 0,4 с", line: "загальна · style" },
    { content: "Інтро без музики", line: "проєктна · preference" },
    { content: "Не різати сміх", line: "загальна · rule" },
    { content: "Субтитри знизу", line: "загальна · style" },
    { content: "Заставка проєкту", line: "проєктна · brand" },
  ])("$content reads $line", async ({ content, line }) => {
    serve({ memories: MEMORIES });
    showPage();
    await screen.findByText(content);
    expect(within(rowOf(content)).getByText(line)).toBeInTheDocument();
  });

  it("shows the empty text while loading and after a failed load", async () => {
    const pending = deferred<Response>();
    serve({ memories: pending.promise });
    showPage();
    expect(screen.getByText(EMPTY_TEXT)).toBeInTheDocument();

    await act(async () => pending.resolve(jsonResponse({ detail: "Збій бази" }, 500)));

    expect(screen.getByText(EMPTY_TEXT)).toBeInTheDocument();
    expect(screen.queryByText("Збій бази")).not.toBeInTheDocument();
  });

  it("deletes an entry without reloading the list, and the last one leaves the empty text", async () => {
    const fetchMock = serve({ memories: MEMORIES.slice(0, 2) });
    showPage();
    await screen.findByText("Інтро без музики");

    fireEvent.click(within(rowOf("Інтро без музики")).getByRole("button", { name: "✕" }));
    await waitFor(() => expect(screen.queryByText("Інтро без музики")).not.toBeInTheDocument());
    expect(screen.getByText("Паузи до 0,4 с")).toBeInTheDocument();

    fireEvent.click(within(rowOf("Паузи до 0,4 с")).getByRole("button", { name: "✕" }));
    expect(await screen.findByText(EMPTY_TEXT)).toBeInTheDocument();

    const requests = fetchMock.mock.calls.map(([url, init]) => `${init?.method} ${url}`);
    expect(requests).toEqual(["GET /api/memories", "DELETE /api/memories/p-2", "DELETE /api/memories/1"]);
  });

  it("keeps the entry and shows nothing when deletion fails", async () => {
    serve({ memories: MEMORIES.slice(0, 1), deleteMemory: () => jsonResponse({ detail: "Не знайдено" }, 404) });
    showPage();
    await screen.findByText("Паузи до 0,4 с");

    fireEvent.click(screen.getByRole("button", { name: "✕" }));
    await drain();

    expect(screen.getByText("Паузи до 0,4 с")).toBeInTheDocument();
    expect(screen.queryByText("Не знайдено")).not.toBeInTheDocument();
  });
});
