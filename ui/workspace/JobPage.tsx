import { useState } from "react";
import { useParams } from "react-router";
import { JobFailureView } from "./JobFailureView";
import { JobProgressView } from "./JobProgressView";
import { ResultsView, type SoundVersion } from "./results/ResultsView";
import { useJobFollow } from "./useJobFollow";
import { isActiveStatus, isFailedOrCancelled } from "./vocabulary";

export function JobPage() {
  const { id = "" } = useParams();
  // Another job starts from the initial state: no ticks, player or sound choice carry over.
  return <FollowedJob key={id} id={id} />;
}

function FollowedJob({ id }: { id: string }) {
  const { job, restoredIds, setRestoredIds, resync, playerKey } = useJobFollow(id);
  const [soundVersion, setSoundVersion] = useState<SoundVersion>("after");
  const [rerendering, setRerendering] = useState(false);

  if (!job) return <p className="muted">Завантаження…</p>;
  if (isActiveStatus(job.status)) return <JobProgressView job={job} />;
  if (isFailedOrCancelled(job.status)) return <JobFailureView job={job} />;
  return (
    <ResultsView
      job={job}
      playerKey={playerKey}
      soundVersion={soundVersion}
      onSoundVersion={setSoundVersion}
      restoredIds={restoredIds}
      onRestoredIds={setRestoredIds}
      rerendering={rerendering}
      onRerendering={setRerendering}
      onResync={resync}
    />
  );
}
