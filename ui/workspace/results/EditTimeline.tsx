import type { Segment } from "../../core/records";
import { formatDuration } from "../vocabulary";
import { isRestored, segmentLength } from "./segments";

export interface EditTimelineProps {
  originalDuration?: number | null;
  finalDuration?: number | null;
  segments: readonly Segment[];
}

// Below these widths a short cut or a very short result would vanish from the bar.
const MIN_MARK_PERCENT = 0.5;
const MIN_FINAL_PERCENT = 2;

function cutTooltip(segment: Segment): string {
  return `${segment.label} · ${formatDuration(segment.start)}–${formatDuration(segment.end)} (−${segmentLength(segment)}с)`;
}

export function EditTimeline({ originalDuration, finalDuration, segments }: EditTimelineProps) {
  if (!originalDuration) return null;
  const percent = (seconds: number) => (seconds / originalDuration) * 100;
  const mark = (segment: Segment, restored: boolean) => (
    <div
      key={segment.id}
      className={restored ? "tl-cut restored" : "tl-cut"}
      title={restored ? `Відновлено: ${segment.label}` : cutTooltip(segment)}
      style={{
        left: `${percent(segment.start)}%`,
        width: `${Math.max(MIN_MARK_PERCENT, percent(segment.end - segment.start))}%`,
      }}
    />
  );
  const cut = segments.filter((s) => !isRestored(s));
  const restored = segments.filter(isRestored);

  return (
    <div className="timeline">
      <div className="tl-row">
        <span className="tl-label">Було</span>
        <div className="tl-track">
          <div className="tl-base" />
          {cut.map((s) => mark(s, false))}
          {restored.map((s) => mark(s, true))}
        </div>
        <span className="tl-time">{formatDuration(originalDuration)}</span>
      </div>
      <div className="tl-row">
        <span className="tl-label">Стало</span>
        <div className="tl-track">
          <div className="tl-final" style={{ width: `${Math.max(MIN_FINAL_PERCENT, percent(finalDuration ?? 0))}%` }} />
        </div>
        <span className="tl-time accent">{formatDuration(finalDuration)}</span>
      </div>
      <div className="tl-legend small">
        <span>
          <span className="tl-dot cut" /> вирізано
        </span>
        <span>
          <span className="tl-dot restored" /> відновлено
        </span>
        <span>
          <span className="tl-dot final" /> фінальне відео
        </span>
      </div>
    </div>
  );
}
