import type { Id, Job, JobResult, Segment } from "../../core/records";

/** A job without a result reads as one that produced nothing. */
export function resultOf(job: Job): JobResult {
  return job.result ?? {};
}

/** The plan's cuts when the job has a plan, else the result's removed segments. */
export function segmentListOf(job: Job): Segment[] {
  if (job.edit_plan) return job.edit_plan.segments ?? [];
  return resultOf(job).removed_segments ?? [];
}

export function isRestored(segment: Segment): boolean {
  return segment.restored === true;
}

/** Segment length in seconds with one decimal, as the timeline and the cut list show it. */
export function segmentLength(segment: Segment): string {
  return (segment.end - segment.start).toFixed(1);
}

/** The ids of the plan's segments that the server holds as restored; none without a plan. */
export function plannedRestores(job: Job): Id[] {
  return (job.edit_plan?.segments ?? []).filter(isRestored).map((segment) => segment.id);
}

function sortedIds(ids: Iterable<Id>): Id[] {
  return [...ids].sort((a, b) => (String(a) < String(b) ? -1 : String(a) > String(b) ? 1 : 0));
}

/** Whether the ticked set differs from the restores the server's plan holds; never without a plan. */
export function restoresChanged(job: Job, restoredIds: ReadonlySet<Id>): boolean {
  if (!job.edit_plan) return false;
  const planned = sortedIds(plannedRestores(job));
  const ticked = sortedIds(restoredIds);
  return planned.length !== ticked.length || planned.some((id, i) => id !== ticked[i]);
}
