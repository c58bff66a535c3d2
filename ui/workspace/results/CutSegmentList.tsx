import type { Id, Job, Segment } from "../../core/records";
import { api } from "../../core/api";
import { formatDuration } from "../vocabulary";
import { restoresChanged, segmentLength } from "./segments";

export interface CutSegmentListProps {
  job: Job;
  segments: readonly Segment[];
  restoredIds: ReadonlySet<Id>;
  onRestoredIds: (ids: Set<Id>) => void;
  rerendering: boolean;
  onRerendering: (busy: boolean) => void;
  onResync: () => void;
}

export function CutSegmentList({
  job,
  segments,
  restoredIds,
  onRestoredIds,
  rerendering,
  onRerendering,
  onResync,
}: CutSegmentListProps) {
  const changed = restoresChanged(job, restoredIds);

  const toggle = (id: Id, ticked: boolean) => {
    const next = new Set(restoredIds);
    if (ticked) next.add(id);
    else next.delete(id);
    onRestoredIds(next);
  };

  const rerender = async () => {
    onRerendering(true);
    try {
      // The whole wish goes out: every segment left unticked is to stay cut.
      await api.rerender(job.id, [...restoredIds]);
      onResync();
    } catch {
      // The ticks stay for another try; the next poll shows what the server holds.
    } finally {
      onRerendering(false);
    }
  };

  return (
    <>
      <h2 className="section">Що вирізано</h2>
      <div className="panel" style={{ padding: "6px 8px" }}>
        {segments.map((segment) => (
          <div key={segment.id} className="segment-row">
            <input
              type="checkbox"
              title="Відновити сегмент"
              checked={restoredIds.has(segment.id)}
              onChange={(e) => toggle(segment.id, e.target.checked)}
            />
            <span className="time">
              {formatDuration(segment.start)} — {formatDuration(segment.end)}
            </span>
            <span className="label">{segment.label}</span>
            <span className="muted small">{segmentLength(segment)}с</span>
          </div>
        ))}
      </div>
      <div className="row mt">
        <button type="button" className="btn" disabled={!changed || rerendering} onClick={rerender}>
          {rerendering ? "Запускаю…" : "Відновити позначене й перерендерити"}
        </button>
        <span className="muted small">Або просто скажіть агенту вище.</span>
      </div>
    </>
  );
}
