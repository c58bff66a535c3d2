/*
 * Holds the built-in processing templates in a static list built on first use, and looks one up by
 * id. The numbers in each entry follow EditTemplate's field order: minimum pause, threshold above
 * the floor, then the margins before and after speech.
 */
#include "edit_templates.hpp"

namespace velmora::pipeline {

const std::vector<EditTemplate>& edit_templates() {
  static const std::vector<EditTemplate> templates{
      {"youtube_longform", "YouTube long-form", "Динамічне відео без зайвих пауз",
       "Вирізає паузи довші за 0,8 с, залишає природне дихання, гучність під YouTube.", 0.8, 12, 0.15, 0.2},
      {"podcast", "Подкаст", "Розмова без поспіху",
       "Вирізає лише довгі паузи (від 1,2 с), зберігає темп розмови, гучність під подкаст-платформи.", 1.2, 12,
       0.25, 0.3},
      {"course", "Курс / урок", "Чітке пояснення без простоїв",
       "Вирізає паузи від 1 с, залишає час на осмислення, рівна гучність для навчальних платформ.", 1.0, 12, 0.2,
       0.25},
      {"shorts", "Shorts / Reels", "Максимально щільний монтаж",
       "Вирізає майже всі паузи (від 0,4 с) для коротких вертикальних відео.", 0.4, 12, 0.08, 0.1},
  };
  return templates;
}

const EditTemplate& find_edit_template(std::string_view id) {
  for (const auto& t : edit_templates()) {
    if (t.id == id) return t;
  }
  // The first entry is the fallback, so reordering the list changes the default.
  return edit_templates().front();
}

}  // namespace velmora::pipeline
