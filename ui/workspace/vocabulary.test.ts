import { describe, expect, it } from "vitest";
import {
  ACTIVE_STATUSES,
  STAGES,
  formatDuration,
  formatSize,
  isActiveStatus,
  stagePosition,
  statusChipClass,
  statusLabel,
} from "./vocabulary";

describe("formatDuration", () => {
  it.each([
    [undefined, "0:00"],
    [null, "0:00"],
    [Number.NaN, "0:00"],
    [Number.POSITIVE_INFINITY, "0:00"],
    [0, "0:00"],
    [-5, "0:00"],
    [0.5, "0:00"],
    [0.9, "0:00"],
    [59.99, "0:59"],
    [61, "1:01"],
    [119.999, "1:59"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3725.4, "1:02:05"],
    [90000, "25:00:00"],
  ])("%s seconds read %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe("formatSize", () => {
  it.each([
    [0, "0 КБ"],
    [400, "0 КБ"],
    [500, "1 КБ"],
    [999_999, "1000 КБ"],
    [1_000_000, "1000 КБ"],
    [1_000_001, "1 МБ"],
    [1_500_000, "2 МБ"],
    [1_000_000_000, "1000 МБ"],
    [1_000_000_001, "1.0 ГБ"],
    [1_250_000_000, "1.3 ГБ"],
    [2_345_678_901, "2.3 ГБ"],
    [12_000_000_000, "12.0 ГБ"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe("status vocabulary", () => {
  it.each([
    ["uploaded", "Завантажено", "status-chip working", true],
    ["queued", "У черзі", "status-chip working", true],
    ["analyzing_media", "Аналіз", "status-chip working", true],
    ["extracting_audio", "Аудіо", "status-chip working", true],
    ["transcribing", "Транскрипція", "status-chip working", true],
    ["cleaning_audio", "Чистка звуку", "status-chip working", true],
    ["detecting_events", "Пошук зайвого", "status-chip working", true],
    ["planning_edits", "План монтажу", "status-chip working", true],
    ["rendering", "Рендер", "status-chip working", true],
    ["generating_metadata", "Metadata", "status-chip working", true],
    ["completed", "Готово", "status-chip done", false],
    ["failed", "Помилка", "status-chip failed", false],
    ["cancelled", "Скасовано", "status-chip failed", false],
    ["archived_by_admin", "archived_by_admin", "status-chip", false],
    ["Rendering", "Rendering", "status-chip", false],
    ["toString", "toString", "status-chip", false],
  ])("%s is labelled %s with chip %s (in progress: %s)", (status, label, chip, active) => {
    expect(statusLabel(status)).toBe(label);
    expect(statusChipClass(status)).toBe(chip);
    expect(isActiveStatus(status)).toBe(active);
  });

  it("labels an absent status with empty text", () => {
    expect(statusLabel(undefined)).toBe("");
    expect(statusLabel(null)).toBe("");
    expect(isActiveStatus(undefined)).toBe(false);
  });

  it("counts exactly ten statuses as in progress", () => {
    expect(ACTIVE_STATUSES).toHaveLength(10);
  });
});

describe("stage position", () => {
  it.each([
    ["analyzing_media", 0],
    ["rendering", 6],
    ["generating_metadata", 7],
    ["completed", 8],
    ["uploaded", -1],
    ["queued", -1],
    ["failed", -1],
    [undefined, -1],
    [null, -1],
  ])("%s stands at %d", (stage, position) => {
    expect(stagePosition(stage)).toBe(position);
  });

  it("keeps stage labels apart from status labels", () => {
    expect(STAGES[stagePosition("generating_metadata")].label).toBe("Готую publishing package");
    expect(statusLabel("generating_metadata")).toBe("Metadata");
    expect(STAGES.map((s) => s.label)).toEqual([
      "Аналізую відео",
      "Витягую аудіо",
      "Розпізнаю мову та спікерів",
      "Чищу звук",
      "Шукаю паузи та зайве",
      "Складаю план монтажу",
      "Рендерю фінальне відео",
      "Готую publishing package",
      "Готово",
    ]);
  });
});
