import { Link } from "react-router";
import type { Id, Job } from "../../core/records";
import { mediaUrl } from "../../core/api";
import { renderedMediaUrl } from "./renderedMedia";
import { jobTitle } from "../vocabulary";
import { AgentChat } from "./AgentChat";
import { CutSegmentList } from "./CutSegmentList";
import { Downloads } from "./Downloads";
import { EditTimeline } from "./EditTimeline";
import { PublishingPanel } from "./PublishingPanel";
import { QualityGates } from "./QualityGates";
import { ResultFigures } from "./ResultFigures";
import { resultOf, segmentListOf } from "./segments";
import { SoundPanel } from "./SoundPanel";
import { TranscriptPanel } from "./TranscriptPanel";

export type SoundVersion = "before" | "after";

export interface ResultsViewProps {
  job: Job;
  playerKey: number;
  soundVersion: SoundVersion;
  onSoundVersion: (v: SoundVersion) => void;
  restoredIds: ReadonlySet<Id>;
  onRestoredIds: (ids: Set<Id>) => void;
  rerendering: boolean;
  onRerendering: (busy: boolean) => void;
  onResync: () => void;
}

export function ResultsView(props: ResultsViewProps) {
  const { job, playerKey, soundVersion, onSoundVersion, onResync } = props;
  const result = resultOf(job);
  const segments = segmentListOf(job);
  const poster = result.thumbnails?.[0];
  const gates = result.quality ?? [];
  const paragraphs = job.transcript_final?.paragraphs ?? [];

  return (
    <>
      <div className="kicker">Production package готовий</div>
      <div className="row between">
        <h1 className="display">{jobTitle(job)}</h1>
        <Link className="btn ghost" to="/">
          ← До студії
        </Link>
      </div>

      <div className="mt" style={{ marginTop: 26 }}>
        <AgentChat jobId={job.id} onActionApplied={onResync} />
      </div>

      <div className="grid cols-2 mt" style={{ marginTop: 18, alignItems: "start" }}>
        <div>
          {/* A new element per key, so a finished re-render loads its new final video. */}
          <video
            key={playerKey}
            className="player"
            controls
            src={renderedMediaUrl(job, "final.mp4")}
            poster={poster ? mediaUrl(job.id, poster) : undefined}
          />
          {segments.length > 0 && (
            <div className="panel mt">
              <EditTimeline
                originalDuration={result.original_duration}
                finalDuration={result.final_duration}
                segments={segments}
              />
            </div>
          )}
          <ResultFigures result={result} />
          {result.has_audio === true && (
            <SoundPanel job={job} soundVersion={soundVersion} onSoundVersion={onSoundVersion} />
          )}
          <Downloads job={job} />
          {gates.length > 0 && <QualityGates gates={gates} />}
          {segments.length > 0 && (
            <CutSegmentList
              job={job}
              segments={segments}
              restoredIds={props.restoredIds}
              onRestoredIds={props.onRestoredIds}
              rerendering={props.rerendering}
              onRerendering={props.onRerendering}
              onResync={onResync}
            />
          )}
          {paragraphs.length > 0 && <TranscriptPanel paragraphs={paragraphs} />}
        </div>
        <div>
          <PublishingPanel job={job} />
        </div>
      </div>
    </>
  );
}
