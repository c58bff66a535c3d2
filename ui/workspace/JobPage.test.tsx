import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Link } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EditPlan, Job } from "../core/records";
import { jsonResponse, renderAt, stubFetch } from "../core/test-utils";
import { JobPage } from "./JobPage";
import { STAGES } from "./vocabulary";

const record = (status: string, fields: Partial<Job> = {}): Job => ({
  id: 5,
  title: "Інтерв'ю",
  source_filename: "talk.mp4",
  status,
  progress: 40,
  ...fields,
});

const plan = (...restored: boolean[]): EditPlan => ({
  segments: restored.map((flag, i) => ({ id: `s${i + 1}`, start: i * 10, end: i * 10 + 2, label: `Пауза ${i + 1}`, restored: flag })),
});

interface Sent {
  method: string;
  path: string;
  body: unknown;
}

/** Answers the job's polls from `records` (the last one repeats) and every other call with an empty success. */
function serve(records: Record<string, Array<Job | null>>) {
  const sent: Sent[] = [];
  stubFetch((method, path, init) => {
    sent.push({ method, path, body: init.body ? JSON.parse(String(init.body)) : undefined });
    if (path.endsWith("/agent")) return jsonResponse([]);
    const queue = method === "GET" ? records[path] : undefined;
    if (!queue) return jsonResponse({});
    const next = queue.length > 1 ? queue.shift()! : queue[0];
    return next ? jsonResponse(next) : jsonResponse({ detail: "Обробку не знайдено" }, 404);
  });
  return sent;
}

const polls = (sent: Sent[], path = "/api/jobs/5") => sent.filter((s) => s.method === "GET" && s.path === path).length;

function openJob(id = "5") {
  renderAt(
    `/job/${id}`,
    <>
      <JobPage />
      <Link to="/job/6">інша обробка</Link>
    </>,
    { routePath: "/job/:id" },
  );
}

async function tick() {
  await act(async () => {
    vi.advanceTimersByTime(2000);
  });
}

const kicker = () => document.querySelector(".kicker")?.textContent;
const checkboxOf = (label: string) =>
  within(screen.getByText(label).closest(".segment-row") as HTMLElement).getByRole<HTMLInputElement>("checkbox");

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("JobPage views", () => {
  it("stays on the loading text while the server does not know the job, polling on", async () => {
    const sent = serve({ "/api/jobs/5": [null] });
    openJob();
    await tick();
    await tick();
    await waitFor(() => expect(polls(sent)).toBe(3));
    expect(screen.getByText("Завантаження…")).toHaveClass("muted");
  });

  it.each([
    ["queued", "Обробка триває · можна закрити сторінку"],
    ["generating_metadata", "Обробка триває · можна закрити сторінку"],
    ["failed", "Помилка"],
    ["cancelled", "Скасовано"],
    ["completed", "Production package готовий"],
    ["archived_by_admin", "Production package готовий"],
  ])("a %s job shows the view headed %s", async (status, heading) => {
    serve({ "/api/jobs/5": [record(status, { title: "" })] });
    openJob();
    await screen.findByRole("heading", { level: 1, name: "talk.mp4" });
    expect(kicker()).toBe(heading);
  });

  it.each([
    ["rendering", "dddddda.."],
    ["analyzing_media", "a........"],
    ["completed", "dddddddda"],
    ["uploaded", "........."],
    ["queued", "........."],
    [undefined, "........."],
    ["bogus", "........."],
  ])("with stage %s the stages read %s", async (stage, marks) => {
    serve({ "/api/jobs/5": [record("rendering", { stage, message: "Склеюю фрагменти", progress: 62.5 })] });
    openJob();
    await screen.findByText("Склеюю фрагменти");
    const items = Array.from(document.querySelectorAll(".stage-list > .stage-item"));
    expect(items.map((item) => item.textContent)).toEqual(STAGES.map((stage) => stage.label));
    const mark = (item: Element) => (item.classList.contains("done") ? "d" : item.classList.contains("active") ? "a" : ".");
    expect(items.map(mark).join("")).toBe(marks);
    expect(screen.getByText("62.5%")).toHaveClass("muted");
    expect(document.querySelector<HTMLElement>(".progress-fill")!.style.width).toBe("62.5%");
  });

  it("shows the first six lines of a long error, and no panel without one", async () => {
    const lines = Array.from({ length: 10 }, (_, i) => `рядок ${i + 1}`);
    serve({ "/api/jobs/5": [record("failed", { error: lines.join("\n") })], "/api/jobs/6": [record("cancelled", { id: 6 })] });
    openJob();
    const shown = await screen.findByText(/рядок 1/);
    expect(shown.textContent).toBe(lines.slice(0, 6).join("\n"));
    expect(shown.closest(".panel")).not.toBeNull();

    fireEvent.click(screen.getByText("інша обробка"));
    await waitFor(() => expect(kicker()).toBe("Скасовано"));
    expect(document.querySelector(".panel")).toBeNull();
    expect(screen.getByRole("button", { name: "Повторити обробку" })).toHaveClass("btn primary");
    expect(screen.getByRole("link", { name: "До студії" })).toHaveAttribute("href", "#/");
  });
});

describe("JobPage actions", () => {
  it.each([
    ["rendering", "Скасувати обробку", "/api/jobs/5/cancel", "Обробка триває · можна закрити сторінку", "Скасовано"],
    ["failed", "Повторити обробку", "/api/jobs/5/retry", "Помилка", "Обробка триває · можна закрити сторінку"],
  ])("on a %s job, %s calls %s and leaves the view to the next poll", async (status, button, path, before, after) => {
    const next = status === "failed" ? record("queued") : record("cancelled");
    const sent = serve({ "/api/jobs/5": [record(status), record(status), next] });
    openJob();
    fireEvent.click(await screen.findByRole("button", { name: button }));
    await waitFor(() => expect(sent.some((s) => s.method === "POST" && s.path === path)).toBe(true));
    expect(kicker()).toBe(before);

    await tick();
    await tick();
    await waitFor(() => expect(kicker()).toBe(after));
  });
});

describe("JobPage and the results view", () => {
  it("ticks the plan's restored cuts, and after a re-render takes them from the new plan", async () => {
    const sent = serve({
      "/api/jobs/5": [
        record("completed", { edit_plan: plan(true, false, false) }),
        record("completed", { edit_plan: plan(true, false, false) }),
        // The re-sync's first answer carries a plan, so a second request follows at once: both see the render.
        record("rendering", { edit_plan: plan(true, true, false) }),
        record("rendering", { edit_plan: plan(true, true, false) }),
        record("completed", { edit_plan: plan(true, true, false) }),
      ],
    });
    openJob();
    await screen.findByText("Пауза 1");
    await waitFor(() => expect(polls(sent)).toBe(2));
    expect([1, 2, 3].map((n) => checkboxOf(`Пауза ${n}`).checked)).toEqual([true, false, false]);

    fireEvent.click(checkboxOf("Пауза 2"));
    fireEvent.click(checkboxOf("Пауза 3"));
    fireEvent.click(checkboxOf("Пауза 3"));
    fireEvent.click(screen.getByRole("button", { name: "Відновити позначене й перерендерити" }));
    await waitFor(() => expect(polls(sent)).toBeGreaterThanOrEqual(3));
    const rerender = sent.find((s) => s.path === "/api/jobs/5/rerender");
    expect(rerender?.body).toEqual({ restored_segment_ids: ["s1", "s2"] });
    await waitFor(() => expect(kicker()).toBe("Обробка триває · можна закрити сторінку"));

    await waitFor(() => expect(polls(sent)).toBe(4));
    expect(kicker()).toBe("Обробка триває · можна закрити сторінку");

    await tick();
    await screen.findByText("Пауза 1");
    expect([1, 2, 3].map((n) => checkboxOf(`Пауза ${n}`).checked)).toEqual([true, true, false]);
  });

  it("opens another job with that job's own restored cuts", async () => {
    serve({
      "/api/jobs/5": [record("completed", { edit_plan: plan(true, false) })],
      "/api/jobs/6": [null, record("completed", { id: 6, title: "Друга", edit_plan: plan(false, true) })],
    });
    openJob();
    await screen.findByText("Пауза 1");
    expect(checkboxOf("Пауза 1")).toBeChecked();

    fireEvent.click(screen.getByText("інша обробка"));
    await screen.findByText("Завантаження…");
    await tick();
    await screen.findByRole("heading", { level: 1, name: "Друга" });
    expect([1, 2].map((n) => checkboxOf(`Пауза ${n}`).checked)).toEqual([false, true]);
  });
});
