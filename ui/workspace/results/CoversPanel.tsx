import type { Id } from "../../core/records";
import { mediaUrl } from "../../core/api";
import { BulletList } from "./BulletList";

export interface CoversPanelProps {
  jobId: Id;
  aiCovers: readonly string[];
  frames: readonly string[];
  concepts: readonly string[];
}

function ImageGrid({ jobId, names, altPrefix, twoColumns }: {
  jobId: Id;
  names: readonly string[];
  altPrefix: string;
  twoColumns?: boolean;
}) {
  return (
    <div className="thumb-grid mt" style={twoColumns ? { gridTemplateColumns: "1fr 1fr" } : undefined}>
      {names.map((name, i) => {
        const url = mediaUrl(jobId, name);
        return (
          <a key={i} href={url} download>
            <img src={url} alt={`${altPrefix}${i + 1}`} />
          </a>
        );
      })}
    </div>
  );
}

export function CoversPanel({ jobId, aiCovers, frames, concepts }: CoversPanelProps) {
  if (aiCovers.length === 0 && frames.length === 0 && concepts.length === 0) return null;
  return (
    <div className="panel mt">
      <div className="small muted">Обкладинки:</div>
      {aiCovers.length > 0 && (
        <>
          <div className="small mt" style={{ color: "var(--accent)" }}>
            ✦ Згенеровані AI (GPT-Image-2):
          </div>
          <ImageGrid jobId={jobId} names={aiCovers} altPrefix="AI-обкладинка " twoColumns />
        </>
      )}
      {frames.length > 0 && (
        <>
          <div className="small muted mt">Кадри з відео:</div>
          <ImageGrid jobId={jobId} names={frames} altPrefix="Кадр " />
        </>
      )}
      {concepts.length > 0 && <BulletList items={concepts} color="#cfccc2" />}
    </div>
  );
}
