export const ACTIVE_STATUSES: readonly string[] = [
  "uploaded",
  "queued",
  "analyzing_media",
  "extracting_audio",
  "transcribing",
  "cleaning_audio",
  "detecting_events",
  "planning_edits",
  "rendering",
  "generating_metadata",
];

export interface Stage {
  key: string;
  label: string;
}

export const STAGES: readonly Stage[] = [
  { key: "analyzing_media", label: "Аналізую відео" },
  { key: "extracting_audio", label: "Витягую аудіо" },
  { key: "transcribing", label: "Розпізнаю мову та спікерів" },
  { key: "cleaning_audio", label: "Чищу звук" },
  { key: "detecting_events", label: "Шукаю паузи та зайве" },
  { key: "planning_edits", label: "Складаю план монтажу" },
  { key: "rendering", label: "Рендерю фінальне відео" },
  { key: "generating_metadata", label: "Готую publishing package" },
  { key: "completed", label: "Готово" },
];

const STATUS_LABELS: Readonly<Record<string, string>> = {
  uploaded: "Завантажено",
  queued: "У черзі",
  analyzing_media: "Аналіз",
  extracting_audio: "Аудіо",
  transcribing: "Транскрипція",
  cleaning_audio: "Чистка звуку",
  detecting_events: "Пошук зайвого",
  planning_edits: "План монтажу",
  rendering: "Рендер",
  generating_metadata: "Metadata",
  completed: "Готово",
  failed: "Помилка",
  cancelled: "Скасовано",
};

export function isActiveStatus(status: string | null | undefined): boolean {
  return status != null && ACTIVE_STATUSES.includes(status);
}

/** A job that stopped without a result: it shows its error and can be retried. */
export function isFailedOrCancelled(status: string | null | undefined): boolean {
  return status === "failed" || status === "cancelled";
}

export function statusLabel(status: string | null | undefined): string {
  if (status == null) return "";
  return Object.hasOwn(STATUS_LABELS, status) ? STATUS_LABELS[status] : status;
}

export function statusChipClass(status: string | null | undefined): string {
  if (status === "completed") return "status-chip done";
  if (isFailedOrCancelled(status)) return "status-chip failed";
  if (isActiveStatus(status)) return "status-chip working";
  return "status-chip";
}

export function stagePosition(stage: string | null | undefined): number {
  return STAGES.findIndex((row) => row.key === stage);
}

const twoDigits = (n: number): string => String(n).padStart(2, "0");

export function formatDuration(seconds: number | null | undefined): string {
  if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds <= 0) return "0:00";
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const secs = Math.floor(seconds % 60);
  if (hours > 0) return `${hours}:${twoDigits(minutes)}:${twoDigits(secs)}`;
  return `${minutes}:${twoDigits(secs)}`;
}

export function formatSize(bytes: number): string {
  if (bytes > 1_000_000_000) return `${(Math.round(bytes / 100_000_000) / 10).toFixed(1)} ГБ`;
  if (bytes > 1_000_000) return `${Math.round(bytes / 1_000_000)} МБ`;
  return `${Math.round(bytes / 1000)} КБ`;
}

/** The name a job is shown under: its title, else the uploaded file's name. */
export function jobTitle(job: { title?: string | null; source_filename: string }): string {
  return job.title || job.source_filename;
}
