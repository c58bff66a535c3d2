import type { Job } from "../../core/records";
import { mediaUrl } from "../../core/api";

/** Short mark of the job's result; a re-render gives a new one. */
export function renderMark(job: Job): string {
  const text = JSON.stringify(job.result ?? {});
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return (hash >>> 0).toString(36);
}

/** Address of a file that every render replaces: browsers reuse media data by address, whatever the cache headers say. */
export function renderedMediaUrl(job: Job, name: string): string {
  return `${mediaUrl(job.id, name)}&render=${renderMark(job)}`;
}
