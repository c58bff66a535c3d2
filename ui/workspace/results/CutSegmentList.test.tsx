import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { Id, Job, Segment } from "../../core/records";
import { jsonResponse, stubFetch } from "../../core/test-utils";
import { CutSegmentList } from "./CutSegmentList";
import { segmentListOf } from "./segments";

const SEGMENTS: Segment[] = [
  { id: "s1", start: 12, end: 14.55, label: "Пауза" },
  { id: "s2", start: 30, end: 31, label: "Ееее", restored: true },
  { id: "s3", start: 40, end: 45, label: "Кашель" },
];

const planJob: Job = { id: 7, source_filename: "a.mp4", status: "completed", edit_plan: { segments: SEGMENTS } };
const resultOnlyJob: Job = {
  id: 7,
  source_filename: "a.mp4",
  status: "completed",
  result: { removed_segments: SEGMENTS },
};

/** Holds the ticks and the busy flag the way the job page does. */
function Harness({ job, onResync }: { job: Job; onResync: () => void }) {
  const planned = (job.edit_plan?.segments ?? []).filter((s) => s.restored).map((s) => s.id);
  const [ids, setIds] = useState<ReadonlySet<Id>>(new Set(planned));
  const [busy, setBusy] = useState(false);
  return (
    <CutSegmentList
      job={job}
      segments={segmentListOf(job)}
      restoredIds={ids}
      onRestoredIds={setIds}
      rerendering={busy}
      onRerendering={setBusy}
      onResync={onResync}
    />
  );
}

const checkbox = (label: string) =>
  within(screen.getByText(label).closest(".segment-row") as HTMLElement).getByRole("checkbox", {
    name: "Відновити сегмент",
  });
const button = () => screen.getByRole("button", { name: /перерендерити|Запускаю/ });

describe("CutSegmentList", () => {
  it("shows each cut with its times and length, ticked as the plan restores it", () => {
    render(<Harness job={planJob} onResync={vi.fn()} />);
    const row = screen.getByText("Пауза").closest(".segment-row") as HTMLElement;
    expect(within(row).getByText("0:12 — 0:14")).toHaveClass("time");
    expect(within(row).getByText("2.6с")).toHaveClass("muted small");
    expect(checkbox("Пауза")).not.toBeChecked();
    expect(checkbox("Ееее")).toBeChecked();
    expect(screen.getByText("Або просто скажіть агенту вище.")).toBeInTheDocument();
  });

  it.each([
    { name: "nothing touched", job: planJob, clicks: [], enabled: false },
    { name: "a new tick", job: planJob, clicks: ["Пауза"], enabled: true },
    { name: "a tick taken back", job: planJob, clicks: ["Пауза", "Пауза"], enabled: false },
    { name: "a plan restore unticked", job: planJob, clicks: ["Ееее"], enabled: true },
    { name: "unticked and ticked again", job: planJob, clicks: ["Ееее", "Ееее"], enabled: false },
    { name: "ticks without an edit plan", job: resultOnlyJob, clicks: ["Пауза", "Кашель"], enabled: false },
  ])("re-render button after $name: enabled $enabled", async ({ job, clicks, enabled }) => {
    const user = userEvent.setup();
    render(<Harness job={job} onResync={vi.fn()} />);
    for (const label of clicks) await user.click(checkbox(label));
    if (enabled) expect(button()).toBeEnabled();
    else expect(button()).toBeDisabled();
  });

  it("sends the whole wish in tick order, is busy meanwhile and re-syncs after success", async () => {
    const user = userEvent.setup();
    let answer!: (r: Response) => void;
    const fetchMock = stubFetch(() => new Promise<Response>((resolve) => (answer = resolve)));
    const onResync = vi.fn();
    render(<Harness job={planJob} onResync={onResync} />);

    await user.click(checkbox("Кашель"));
    await user.click(checkbox("Пауза"));
    await user.click(button());

    expect(button()).toHaveTextContent("Запускаю…");
    expect(button()).toBeDisabled();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [path, init] = fetchMock.mock.calls[0];
    expect(path).toBe("/api/jobs/7/rerender");
    expect(init?.method).toBe("POST");
    expect(JSON.parse(String(init?.body))).toEqual({ restored_segment_ids: ["s2", "s3", "s1"] });
    expect(onResync).not.toHaveBeenCalled();

    answer(jsonResponse({ ok: true }));
    await vi.waitFor(() => expect(button()).toHaveTextContent("Відновити позначене й перерендерити"));
    expect(onResync).toHaveBeenCalledTimes(1);
  });

  it("keeps the ticks and stays silent when the re-render fails", async () => {
    const user = userEvent.setup();
    stubFetch(() => jsonResponse({ detail: "Рендер вже йде" }, 409));
    const onResync = vi.fn();
    render(<Harness job={planJob} onResync={onResync} />);

    await user.click(checkbox("Ееее"));
    await user.click(button());

    await vi.waitFor(() => expect(button()).toHaveTextContent("Відновити позначене й перерендерити"));
    expect(button()).toBeEnabled();
    expect(checkbox("Ееее")).not.toBeChecked();
    expect(onResync).not.toHaveBeenCalled();
    expect(screen.queryByText("Рендер вже йде")).not.toBeInTheDocument();
  });
});
