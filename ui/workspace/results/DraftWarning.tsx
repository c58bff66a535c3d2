import type { Id } from "../../core/records";
import { api } from "../../core/api";

export interface DraftWarningProps {
  jobId: Id;
  llmError?: string | null;
}

const REASON_MAX_CHARS = 160;

/** The first line of a possibly long provider error, short enough for one warning line. */
function reasonLine(llmError: string): string {
  const firstLine = llmError.split(/\r?\n/, 1)[0];
  return Array.from(firstLine).slice(0, REASON_MAX_CHARS).join("");
}

export function DraftWarning({ jobId, llmError }: DraftWarningProps) {
  // No busy state: the job page's polling brings the new package once the server has written it.
  const regenerate = () => void api.regenMetadata(jobId).catch(() => {});

  return (
    <div className="panel" style={{ borderColor: "rgba(216,180,106,.4)", marginBottom: 14 }}>
      <p className="small" style={{ color: "var(--warn)" }}>
        ⚠ Це чернетка — LLM не зміг згенерувати повний пакет.
        {llmError ? (
          <>
            {" Причина: "}
            <span style={{ color: "var(--danger)" }}>{reasonLine(llmError)}</span>
          </>
        ) : (
          " Адміністратор ще не підключив LLM-провайдера (Адмін → Підключення)."
        )}
      </p>
      <button type="button" className="btn sm mt" onClick={regenerate}>
        ↻ Перегенерувати metadata
      </button>
    </div>
  );
}
