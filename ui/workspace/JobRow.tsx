import type { MouseEvent, ReactNode } from "react";
import { useNavigate } from "react-router";
import type { Job } from "../core/records";
import { formatDuration, isActiveStatus, isFailedOrCancelled, jobTitle, statusChipClass, statusLabel } from "./vocabulary";

const ERROR_PREVIEW_CHARS = 90;

function resultMeta(job: Job): string {
  if (job.status === "completed") {
    return `${formatDuration(job.duration_sec)} → ${formatDuration(job.final_duration_sec)}`;
  }
  if (job.error) return job.error.split(/\r?\n/, 1)[0].slice(0, ERROR_PREVIEW_CHARS);
  return statusLabel(job.status);
}

interface JobRowProps {
  job: Job;
  onCancel: (job: Job) => void;
  onRetry: (job: Job) => void;
  onDelete: (job: Job) => void;
}

export function JobRow({ job, onCancel, onRetry, onDelete }: JobRowProps) {
  const navigate = useNavigate();
  const inProgress = isActiveStatus(job.status);

  const action = (label: string, className: string, run: (job: Job) => void): ReactNode => (
    <button
      type="button"
      className={className}
      onClick={(event: MouseEvent) => {
        event.stopPropagation();
        run(job);
      }}
    >
      {label}
    </button>
  );

  return (
    <div className="job-row" style={{ cursor: "pointer" }} onClick={() => navigate(`/job/${encodeURIComponent(String(job.id))}`)}>
      <div style={{ flex: 1, minWidth: 0 }}>
        {/* Long unbroken file names wrap, so the row never outgrows the page column. */}
        <div className="name" style={{ overflowWrap: "anywhere" }}>
          {jobTitle(job)}
        </div>
        <div className="meta">{inProgress ? job.message || statusLabel(job.status) : resultMeta(job)}</div>
        {inProgress && (
          <div className="progress-track" style={{ marginTop: 10 }}>
            <div className="progress-fill" style={{ width: `${job.progress ?? 0}%` }} />
          </div>
        )}
      </div>
      <span className={statusChipClass(job.status)}>{statusLabel(job.status)}</span>
      {inProgress && action("Скасувати", "btn ghost sm danger", onCancel)}
      {isFailedOrCancelled(job.status) && action("Повторити", "btn sm", onRetry)}
      {!inProgress && action("Видалити", "btn ghost sm danger", onDelete)}
    </div>
  );
}
