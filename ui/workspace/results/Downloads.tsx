import type { Job } from "../../core/records";
import { mediaUrl } from "../../core/api";
import { resultOf } from "./segments";

function downloadsOf(job: Job): { text: string; file: string }[] {
  const result = resultOf(job);
  return [
    { text: "Відео MP4", file: "final.mp4", shown: true },
    { text: "Субтитри SRT", file: "captions.srt", shown: result.has_captions === true },
    { text: "Субтитри VTT", file: "captions.vtt", shown: result.has_captions === true },
    { text: "Чистий звук", file: "audio/after.m4a", shown: result.has_audio === true },
    { text: "Metadata JSON", file: "metadata.json", shown: Boolean(job.metadata) },
  ].filter((d) => d.shown);
}

export function Downloads({ job }: { job: Job }) {
  return (
    <>
      <h2 className="section">Завантажити</h2>
      <div className="row" style={{ gap: 10, flexWrap: "wrap" }}>
        {downloadsOf(job).map(({ text, file }) => (
          <a key={file} className="btn" href={mediaUrl(job.id, file)} download>
            {text}
          </a>
        ))}
      </div>
    </>
  );
}
