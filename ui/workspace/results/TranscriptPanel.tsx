import type { Paragraph } from "../../core/records";
import { formatDuration } from "../vocabulary";

export function TranscriptPanel({ paragraphs }: { paragraphs: readonly Paragraph[] }) {
  return (
    <>
      <h2 className="section">Транскрипт</h2>
      <div className="panel" style={{ maxHeight: 420, overflowY: "auto" }}>
        {paragraphs.map((p, i) => (
          <p key={i} className="transcript-p">
            <span className="t">{formatDuration(p.start)}</span>
            {p.speaker && <span className="t">{p.speaker}</span>}
            {p.text}
          </p>
        ))}
      </div>
    </>
  );
}
