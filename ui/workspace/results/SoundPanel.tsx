import type { Job } from "../../core/records";
import { renderedMediaUrl } from "./renderedMedia";
import type { SoundVersion } from "./ResultsView";

export interface SoundPanelProps {
  job: Job;
  soundVersion: SoundVersion;
  onSoundVersion: (v: SoundVersion) => void;
}

const VERSIONS: readonly { version: SoundVersion; text: string }[] = [
  { version: "before", text: "До" },
  { version: "after", text: "Після" },
];

export function SoundPanel({ job, soundVersion, onSoundVersion }: SoundPanelProps) {
  return (
    <div className="panel mt">
      <div className="row between">
        <span style={{ fontSize: 11, textTransform: "uppercase", letterSpacing: "0.2em", color: "var(--muted)" }}>
          Звук до / після
        </span>
        <div className="row" style={{ gap: 6 }}>
          {VERSIONS.map(({ version, text }) => (
            <button
              key={version}
              type="button"
              className={version === soundVersion ? "btn sm primary" : "btn sm"}
              onClick={() => onSoundVersion(version)}
            >
              {text}
            </button>
          ))}
        </div>
      </div>
      {/* A new element per version, so a switch starts the other file from its beginning. */}
      <audio
        key={soundVersion}
        controls
        src={renderedMediaUrl(job, `audio/${soundVersion}.m4a`)}
        style={{ width: "100%", marginTop: 14 }}
      />
    </div>
  );
}
