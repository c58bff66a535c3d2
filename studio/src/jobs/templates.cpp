/*
 * Holds the fixed processing templates and the list of publishing targets. Lookups are linear
 * scans by exact id. find_template returns a copy, so callers cannot change the shared table.
 */
#include "jobs/templates.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmora::jobs {

const std::vector<Template>& builtin_templates() {
  // The table is built once, on first call. Each entry's last braces fill ProcessingParams in
  // field order: threshold dB, minimum pause seconds, margin seconds, loudness LUFS, cut strength.
  // The podcast entry, for example, has 1.2 s, 0.25 s and -16 LUFS.
  static const std::vector<Template> templates = {
      {"youtube_longform", "YouTube-відео",
       "Динамічний монтаж довгого відео без зайвих пауз",
       "Вирізає паузи та слова-паразити, вирівнює гучність під YouTube і готує назви, опис, "
       "розділи й обкладинки.",
       {8.0, 0.6, 0.12, -14.0, 0.7}},
      {"podcast", "Подкаст",
       "Природний темп розмови, чистий звук",
       "Скорочує лише довгі паузи, зберігає живі інтонації співрозмовників і нормалізує "
       "гучність для подкаст-платформ.",
       {6.0, 1.2, 0.25, -16.0, 0.4}},
      {"course_lesson", "Урок курсу",
       "Чіткі пояснення без відволікань",
       "Прибирає паузи й повтори, залишає час на осмислення після ключових думок і робить "
       "розділи за темами уроку.",
       {7.0, 0.9, 0.2, -16.0, 0.55}},
      {"shorts_dynamic", "Shorts / Reels",
       "Максимально щільний ритм для коротких форматів",
       "Ріже щільно, залишає мінімальні відступи й готує короткий опис і хештеги.",
       {10.0, 0.35, 0.06, -14.0, 0.9}},
      {"interview_light", "Інтерв'ю — делікатно",
       "Мінімальне втручання в запис",
       "Вирізає лише явні мовчання, не чіпає паузи в розмові, лише чистить звук.",
       {5.0, 2.0, 0.35, -16.0, 0.25}},
  };
  return templates;
}

std::optional<Template> find_template(const std::string& id) {
  for (const auto& item : builtin_templates()) {
    if (item.id == id) return item;
  }
  // An unknown id yields nullopt, and the caller decides how to answer.
  return std::nullopt;
}

bool is_output_target(const std::string& id) {
  // Targets are a separate vocabulary from template ids; "podcast" appears in both lists
  // independently, and matching is exact and case-sensitive.
  static constexpr std::array<std::string_view, 4> targets = {"youtube", "podcast", "course",
                                                              "archive"};
  return std::find(targets.begin(), targets.end(), id) != targets.end();
}

}  // namespace velmora::jobs
