import type { Job } from "../../core/records";
import { BulletList } from "./BulletList";
import { CheckRow } from "./CheckRow";
import { CoversPanel } from "./CoversPanel";
import { DraftWarning } from "./DraftWarning";
import { PackagePanel } from "./PackagePanel";
import { ScoresPanel } from "./ScoresPanel";
import { resultOf } from "./segments";

export function PublishingPanel({ job }: { job: Job }) {
  const metadata = job.metadata;
  if (!metadata) {
    return (
      <div className="panel">
        <p className="muted small">Publishing package недоступний для цього job.</p>
      </div>
    );
  }
  const result = resultOf(job);
  const checklist = metadata.publishing_checklist ?? [];
  const shorts = metadata.shorts_ideas ?? [];

  return (
    <div>
      {metadata.generated_by === "draft" && <DraftWarning jobId={job.id} llmError={metadata.llm_error} />}
      <PackagePanel job={job} metadata={metadata} />
      <CoversPanel
        jobId={job.id}
        aiCovers={result.ai_thumbnails ?? []}
        frames={result.thumbnails ?? []}
        concepts={metadata.thumbnail_concepts ?? []}
      />
      <ScoresPanel metadata={metadata} />
      {checklist.length > 0 && (
        <div className="panel mt">
          <div className="small muted">Publishing checklist:</div>
          <div className="mt">
            {checklist.map((entry, i) => (
              <CheckRow key={i} ok={entry.ok === true} text={entry.item} />
            ))}
          </div>
        </div>
      )}
      {shorts.length > 0 && (
        <div className="panel mt">
          <div className="small muted">Ідеї для Shorts / Reels:</div>
          <BulletList items={shorts} color="#cfccc2" />
        </div>
      )}
    </div>
  );
}
