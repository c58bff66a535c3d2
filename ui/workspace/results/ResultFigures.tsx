import type { Counts, JobResult } from "../../core/records";
import { formatDuration } from "../vocabulary";

function decisionCount(counts: Counts | null | undefined): number {
  if (!counts) return 0;
  return (counts.pause ?? 0) + (counts.filler ?? 0) + (counts.event ?? 0) + (counts.mixed ?? 0);
}

function Figure({ value, label }: { value: string | number; label: string }) {
  return (
    <div className="stat">
      <div className="value">{value}</div>
      <div className="label">{label}</div>
    </div>
  );
}

export function ResultFigures({ result }: { result: JobResult }) {
  return (
    <div className="grid cols-3 mt panel" style={{ gap: 0 }}>
      <Figure
        value={formatDuration(result.final_duration)}
        label={`Фінал (було ${formatDuration(result.original_duration)})`}
      />
      <Figure value={`−${Math.round(result.seconds_removed ?? 0)}с`} label="Вирізано зайвого" />
      <Figure value={decisionCount(result.counts)} label="Монтажних рішень" />
    </div>
  );
}
