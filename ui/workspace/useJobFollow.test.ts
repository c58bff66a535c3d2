import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EditPlan, Job } from "../core/records";
import { jsonResponse, stubFetch } from "../core/test-utils";
import { useJobFollow } from "./useJobFollow";

const record = (status: string, fields: Partial<Job> = {}): Job => ({
  id: 5,
  source_filename: "talk.mp4",
  status,
  progress: 50,
  ...fields,
});

const plan = (...restored: Array<boolean | undefined>): EditPlan => ({
  segments: restored.map((flag, i) => ({ id: `s${i + 1}`, start: i, end: i + 0.5, label: "Пауза", restored: flag })),
});

interface Request {
  path: string;
  answer: (body: unknown, status?: number) => Promise<void>;
}

/** Every request waits until the test answers it, so any order of answers can be played. */
function heldRequests(): Request[] {
  const requests: Request[] = [];
  stubFetch(
    (_method, path) =>
      new Promise<Response>((resolve) => {
        requests.push({
          path,
          answer: async (body, status = 200) => {
            await act(async () => resolve(jsonResponse(body, status)));
          },
        });
      }),
  );
  return requests;
}

async function tick() {
  await act(async () => {
    vi.advanceTimersByTime(2000);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("useJobFollow polling", () => {
  it("asks at once and every 2000 ms, overlapping unanswered requests, until unmounted", async () => {
    const requests = heldRequests();
    const { unmount } = renderHook(() => useJobFollow("a/b"));
    expect(requests.map((r) => r.path)).toEqual(["/api/jobs/a%2Fb"]);
    await act(async () => {
      vi.advanceTimersByTime(1999);
    });
    expect(requests).toHaveLength(1);
    await tick();
    await tick();
    expect(requests).toHaveLength(3);
    unmount();
    await tick();
    expect(requests).toHaveLength(3);
  });

  it("keeps the held record through failed polls", async () => {
    const requests = heldRequests();
    const { result } = renderHook(() => useJobFollow("5"));
    await requests[0].answer(record("rendering", { message: "Рендер 1" }));
    await tick();
    await requests[1].answer({ detail: "Збій" }, 500);
    expect(result.current.job?.message).toBe("Рендер 1");
  });

  it("drops answers of a start superseded by a new id", async () => {
    const requests = heldRequests();
    const { result, rerender } = renderHook(({ id }) => useJobFollow(id), { initialProps: { id: "1" } });
    rerender({ id: "2" });
    expect(requests.map((r) => r.path)).toEqual(["/api/jobs/1", "/api/jobs/2"]);
    await requests[0].answer(record("rendering", { id: 1 }));
    expect(result.current.job).toBeNull();
    await requests[1].answer(record("rendering", { id: 2 }));
    expect(result.current.job?.id).toBe(2);
    await tick();
    expect(requests.map((r) => r.path).slice(2)).toEqual(["/api/jobs/2"]);
  });

  it("drops answers of a start superseded by the plan sync, and restarts the timer", async () => {
    const requests = heldRequests();
    const { result } = renderHook(() => useJobFollow("5"));
    await tick();
    expect(requests).toHaveLength(2);

    await requests[1].answer(record("completed", { title: "Новий", edit_plan: plan(true) }));
    expect(result.current.planSynced).toBe(true);
    expect(requests).toHaveLength(3);

    await requests[0].answer(record("rendering", { title: "Старий", edit_plan: plan(false) }));
    expect(result.current.job?.title).toBe("Новий");
    expect([...result.current.restoredIds]).toEqual(["s1"]);

    await act(async () => {
      vi.advanceTimersByTime(1999);
    });
    expect(requests).toHaveLength(3);
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(requests).toHaveLength(4);
  });
});

describe("useJobFollow player key", () => {
  it.each([
    [["generating_metadata", "completed"], 1],
    [["completed"], 0],
    [["completed", "completed"], 0],
    [["rendering", "completed", "queued", "completed"], 2],
    [["failed", "completed"], 0],
    [["rendering", "mystery", "completed"], 0],
    [["rendering", "failed"], 0],
  ])("statuses %j give key %d", async (statuses, key) => {
    const requests = heldRequests();
    const { result } = renderHook(() => useJobFollow("5"));
    for (const [i, status] of statuses.entries()) {
      if (i > 0) await tick();
      await requests[i].answer(record(status));
    }
    expect(result.current.playerKey).toBe(key);
    expect(result.current.job?.status).toBe(statuses.at(-1));
  });
});

describe("useJobFollow plan sync", () => {
  it("fills the ticks from the first record with a plan, then leaves them to the user", async () => {
    const requests = heldRequests();
    const { result } = renderHook(() => useJobFollow("5"));
    await requests[0].answer(record("planning_edits"));
    expect(result.current.planSynced).toBe(false);
    expect(result.current.restoredIds.size).toBe(0);

    await tick();
    await requests[1].answer(record("completed", { edit_plan: plan(true, false, undefined, true) }));
    expect(result.current.planSynced).toBe(true);
    expect([...result.current.restoredIds]).toEqual(["s1", "s4"]);
    expect(requests).toHaveLength(3);

    act(() => result.current.setRestoredIds(new Set(["s2"])));
    await requests[2].answer(record("completed", { edit_plan: plan(true, false, false, true) }));
    expect([...result.current.restoredIds]).toEqual(["s2"]);

    act(() => result.current.resync());
    expect(result.current.planSynced).toBe(false);
    expect(requests).toHaveLength(4);
    await requests[3].answer(record("rendering"));
    expect([...result.current.restoredIds]).toEqual(["s2"]);
    await tick();
    await requests[4].answer(record("completed", { edit_plan: plan(false, false, true) }));
    expect([...result.current.restoredIds]).toEqual(["s3"]);
    expect(result.current.planSynced).toBe(true);
  });
});
