import { useCallback, useRef, useState } from "react";
import { api } from "../core/api";
import type { Id, Job } from "../core/records";
import { plannedRestores } from "./results/segments";
import { usePolling } from "./usePolling";
import { isActiveStatus } from "./vocabulary";

const POLL_MS = 2000;

export interface JobFollow {
  job: Job | null;
  restoredIds: ReadonlySet<Id>;
  setRestoredIds: (ids: Set<Id>) => void;
  planSynced: boolean;
  /** Refills the ticked segments from the server's edit plan at the next answer that carries one. */
  resync: () => void;
  playerKey: number;
}

/**
 * Polls one job every 2000 ms; the polling starts again when the id or the plan-sync flag
 * changes, and answers of an earlier start are dropped.
 */
export function useJobFollow(id: string): JobFollow {
  const [job, setJob] = useState<Job | null>(null);
  const [restoredIds, setRestoredIds] = useState<Set<Id>>(() => new Set());
  const [planSynced, setPlanSynced] = useState(false);
  const [playerKey, setPlayerKey] = useState(0);
  // Answers can land before React renders, so the completion check reads the record synchronously.
  const held = useRef<Job | null>(null);

  const apply = (next: Job) => {
    const previous = held.current;
    if (previous && isActiveStatus(previous.status) && next.status === "completed") {
      setPlayerKey((key) => key + 1);
    }
    held.current = next;
    setJob(next);
    if (!planSynced && next.edit_plan) {
      setRestoredIds(new Set(plannedRestores(next)));
      setPlanSynced(true);
    }
  };
  usePolling(() => api.job(id), POLL_MS, apply, [id, planSynced]);

  const resync = useCallback(() => setPlanSynced(false), []);
  return { job, restoredIds, setRestoredIds, planSynced, resync, playerKey };
}
