import type { Job, PublishingPackage } from "../../core/records";

/** A package with every optional section filled. */
export function fullPackage(): PublishingPackage {
  return {
    generated_by: "claude-sonnet",
    recommended_title: "Як я змонтував подкаст за годину",
    titles: ["Як я змонтував подкаст за годину", "Монтаж без болю", "Подкаст за годину"],
    description: "Рядок один\nРядок два",
    chapters: [
      { time: 0, title: "Вступ" },
      { time: 75, title: "Звук" },
      { time: 3725.4, title: "Фінал" },
    ],
    tags: ["подкаст", "монтаж"],
    hashtags: ["#подкаст"],
    pinned_comment: "Пишіть питання в коментарях",
    thumbnail_concepts: ["Крупний план мікрофона"],
    recommendation_fit_score: 82,
    retention_risk_score: "низький",
    growth_notes: ["Додайте таймкоди"],
    policy_risks: ["Музика третьої сторони"],
    publishing_checklist: [
      { ok: true, item: "Є субтитри" },
      { ok: false, item: "Немає обкладинки" },
    ],
    shorts_ideas: ["Момент з жартом"],
  };
}

/** A package whose optional parts are all absent or empty. */
export function barePackage(): PublishingPackage {
  return {
    recommended_title: "Назва",
    titles: ["Назва"],
    description: "",
    chapters: [],
    tags: [],
    hashtags: [],
    thumbnail_concepts: [],
    recommendation_fit_score: 0,
    retention_risk_score: 0,
    growth_notes: [],
    policy_risks: [],
    shorts_ideas: [],
  };
}

export function fullJob(): Job {
  return {
    id: 7,
    title: "Подкаст №12",
    source_filename: "raw.mov",
    status: "completed",
    output_target: "youtube",
    edit_plan: {
      segments: [
        { id: "s1", start: 12, end: 14.55, label: "Пауза" },
        { id: "s2", start: 30, end: 31, label: "Ееее", restored: true },
      ],
    },
    result: {
      original_duration: 600,
      final_duration: 540,
      seconds_removed: 12.5,
      counts: { pause: 3, filler: 2 },
      has_audio: true,
      has_captions: true,
      thumbnails: ["thumbs/1.jpg", "thumbs/2.jpg"],
      ai_thumbnails: ["covers/ai1.png"],
      quality: [
        { ok: true, check: "Гучність", detail: "-14 LUFS" },
        { ok: false, check: "Кліпінг", detail: "3 піки" },
      ],
    },
    metadata: fullPackage(),
    transcript_final: {
      paragraphs: [
        { start: 61, speaker: "Олена", text: "Привіт усім." },
        { start: 75, speaker: "", text: "Без спікера." },
      ],
    },
  };
}
