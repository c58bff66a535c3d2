import { Link } from "react-router";
import { api } from "../core/api";
import type { Job } from "../core/records";
import { jobTitle, statusLabel } from "./vocabulary";

const ERROR_LINES_SHOWN = 6;

export function JobFailureView({ job }: { job: Job }) {
  // A failed retry stays silent: the next poll shows the status the server holds.
  const retry = () => void api.retry(job.id).catch(() => {});

  return (
    <>
      <div className="kicker">{statusLabel(job.status)}</div>
      <h1 className="display">{jobTitle(job)}</h1>
      {job.error && (
        <div className="panel mt" style={{ marginTop: 26 }}>
          <p className="small" style={{ color: "var(--danger)", whiteSpace: "pre-wrap" }}>
            {job.error.split(/\r?\n/).slice(0, ERROR_LINES_SHOWN).join("\n")}
          </p>
        </div>
      )}
      <div className="row mt">
        <button type="button" className="btn primary" onClick={retry}>
          Повторити обробку
        </button>
        <Link to="/" className="btn ghost">
          До студії
        </Link>
      </div>
    </>
  );
}
