import type { ReactNode } from "react";
import type { Job, PublishingPackage } from "../../core/records";
import { formatDuration } from "../vocabulary";
import { CopyBlock } from "./CopyBlock";

export interface PackagePanelProps {
  job: Job;
  metadata: PublishingPackage;
}

function Caption({ text, first }: { text: string; first?: boolean }) {
  return <div className={first ? "small muted" : "small muted mt"}>{text}</div>;
}

function Below({ children }: { children: ReactNode }) {
  return <div style={{ marginTop: 8 }}>{children}</div>;
}

export function PackagePanel({ job, metadata }: PackagePanelProps) {
  const producer = metadata.generated_by && metadata.generated_by !== "draft" ? metadata.generated_by : "";
  const variants = (metadata.titles ?? []).filter((t) => t !== metadata.recommended_title);
  const chapters = metadata.chapters ?? [];
  const tags = metadata.tags ?? [];
  const hashtags = metadata.hashtags ?? [];

  return (
    <div className="panel">
      <div className="kicker" style={{ marginBottom: 10 }}>
        Publishing package · {job.output_target}
        {producer && <span style={{ color: "var(--faint)" }}> · {producer}</span>}
      </div>

      <Caption text="Рекомендований title" first />
      <CopyBlock text={metadata.recommended_title} />

      {variants.length > 0 && (
        <>
          <Caption text="Варіанти:" />
          {variants.map((title, i) => (
            <Below key={i}>
              <CopyBlock text={title} />
            </Below>
          ))}
        </>
      )}

      <Caption text="Description:" />
      <Below>
        <CopyBlock text={metadata.description} />
      </Below>

      {chapters.length > 0 && (
        <>
          <Caption text="Chapters:" />
          <Below>
            <CopyBlock mono text={chapters.map((c) => `${formatDuration(c.time)} ${c.title}`).join("\n")} />
          </Below>
        </>
      )}

      {tags.length > 0 && (
        <>
          <Caption text="Tags:" />
          <Below>
            {tags.map((tag, i) => (
              <span key={i} className="tag-chip">
                {tag}
              </span>
            ))}
          </Below>
        </>
      )}

      {hashtags.length > 0 && (
        <div>
          {hashtags.map((tag, i) => (
            <span key={i} className="tag-chip" style={{ color: "var(--accent)" }}>
              {tag}
            </span>
          ))}
        </div>
      )}

      {metadata.pinned_comment && (
        <>
          <Caption text="Pinned comment:" />
          <Below>
            <CopyBlock text={metadata.pinned_comment} />
          </Below>
        </>
      )}
    </div>
  );
}
