import { api } from "../core/api";
import type { Job } from "../core/records";
import { STAGES, jobTitle, stagePosition } from "./vocabulary";

function stageClass(position: number, current: number): string {
  if (position < current) return "stage-item done";
  if (position === current) return "stage-item active";
  return "stage-item";
}

export function JobProgressView({ job }: { job: Job }) {
  const stageIndex = stagePosition(job.stage);
  const progress = job.progress ?? 0;
  // A failed cancel stays silent: the next poll shows the status the server holds.
  const cancel = () => void api.cancel(job.id).catch(() => {});

  return (
    <>
      <div className="kicker">Обробка триває · можна закрити сторінку</div>
      <h1 className="display">{jobTitle(job)}</h1>
      <div className="panel mt" style={{ maxWidth: 560, marginTop: 34 }}>
        <div className="row between">
          <span style={{ fontFamily: "var(--serif)", fontSize: 19 }}>{job.message}</span>
          <span className="muted">{progress}%</span>
        </div>
        <div className="progress-track" style={{ marginTop: 16, marginBottom: 26 }}>
          <div className="progress-fill" style={{ width: `${progress}%` }} />
        </div>
        <div className="stage-list">
          {STAGES.map((stage, position) => (
            <div key={stage.key} className={stageClass(position, stageIndex)}>
              <span className="dot" />
              {stage.label}
            </div>
          ))}
        </div>
        <hr className="hr" />
        <button type="button" className="btn ghost sm danger" onClick={cancel}>
          Скасувати обробку
        </button>
      </div>
    </>
  );
}
