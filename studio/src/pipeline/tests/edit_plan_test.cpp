/*
 * Tests the planning side of a job without media. They cover how the prompt and remembered style
 * choose the cut strength, how pauses become cut segments with margins and stable ids, and the
 * limit on removing most of a programme. They also cover the JSON round trip of a plan, and how a
 * Timeline puts the kept pieces on the frame grid and maps source times to final times.
 */
#include <gtest/gtest.h>

#include "pipeline/cut_settings.hpp"
#include "pipeline/edit_plan.hpp"
#include "pipeline/pipeline_error.hpp"
#include "pipeline/timeline.hpp"

namespace velmora::pipeline {
namespace {

// The prompt outranks a remembered style. Of two memories, the later one decides. Wording matches
// regardless of letter case.
TEST(CutSettings, WishesAndRememberedStyleSetTheStrength) {
  struct Case {
    std::string prompt;
    std::vector<std::string> memories;
    CutStrength expected;
  };
  const std::vector<Case> cases{
      {"", {}, CutStrength::normal},
      {"Зроби ЩІЛЬНО, без води", {}, CutStrength::dense},
      {"будь ласка, делікатно", {}, CutStrength::gentle},
      {"Не вирізай нічого, лише звук", {}, CutStrength::none},
      {"", {"Любить делікатний монтаж"}, CutStrength::gentle},
      {"щільніше", {"Любить делікатний монтаж"}, CutStrength::dense},
      {"про котів", {"старе: щільно", "нове: делікатно"}, CutStrength::gentle},
  };
  for (const auto& c : cases) EXPECT_EQ(strength_from_wishes(c.prompt, c.memories), c.expected) << c.prompt;

  // Only the direction of min_pause is checked: dense lowers it, gentle raises it, and none leaves
  // it as it was.
  const CutTemplate base;
  EXPECT_LT(cut_settings(base, CutStrength::dense).min_pause, base.min_pause);
  EXPECT_GT(cut_settings(base, CutStrength::gentle).min_pause, base.min_pause);
  EXPECT_DOUBLE_EQ(cut_settings(base, CutStrength::none).min_pause, base.min_pause);
}

TEST(EditPlan, CutsPausesLessTheBreathMarginsWithStableIds) {
  // With these settings a pause loses 0.2 s after its start and 0.15 s before its end, except at
  // the programme's edges. So {0, 1} becomes [0, 0.85], {3, 5} becomes [3.2, 4.85] and {9, 10}
  // becomes [9.2, 10]. The 0.3 s pause at 7.0 is too short to cut.
  CutSettings settings{0.5, 12, 0.15, 0.2, CutStrength::normal};
  const std::vector<Pause> pauses{{0.0, 1.0}, {3.0, 5.0}, {7.0, 7.3}, {9.0, 10.0}};
  auto first = build_plan(pauses, 10.0, settings, {});
  ASSERT_EQ(first.plan.segments.size(), 3u) << "a pause shorter than its margins plus a minimal cut stays";
  const auto& s = first.plan.segments;
  EXPECT_DOUBLE_EQ(s[0].start, 0.0);
  EXPECT_DOUBLE_EQ(s[0].end, 0.85);
  EXPECT_DOUBLE_EQ(s[1].start, 3.2);
  EXPECT_DOUBLE_EQ(s[1].end, 4.85);
  EXPECT_DOUBLE_EQ(s[2].start, 9.2);
  EXPECT_DOUBLE_EQ(s[2].end, 10.0);
  // The label shows the cut's length to one decimal with a decimal comma.
  EXPECT_EQ(s[1].label, "Пауза 1,6 с");
  EXPECT_EQ(s[0].label.rfind("Тиша на початку", 0), 0u);
  EXPECT_TRUE(first.note.empty());

  // Passing the middle segment's id as restored keeps that id and marks it restored. That leaves
  // two counted cuts: 0.85 s at the start plus 0.8 s at the end.
  auto again = build_plan(pauses, 10.0, settings, {s[1].id});
  EXPECT_EQ(again.plan.segments[1].id, s[1].id);
  EXPECT_TRUE(again.plan.segments[1].restored) << "an earlier restore is kept";
  EXPECT_EQ(cut_counts(again.plan)["pause"], 2);
  EXPECT_NEAR(removed_seconds(again.plan), 0.85 + 0.8, 1e-9);

  settings.strength = CutStrength::none;
  auto keep_all = build_plan(pauses, 10.0, settings, {});
  EXPECT_DOUBLE_EQ(removed_seconds(keep_all.plan), 0.0);
  EXPECT_EQ(keep_all.plan.segments.size(), 3u) << "pauses stay listed so they can still be cut by hand";
}

// The ten pauses are 3 + 0.5·i s long, 52.5 s in a 100 s programme, so cutting them whole would
// remove more than half. build_plan must stay at or under 50 s and say so in its note, and the
// saved plan then raises no warning.
TEST(EditPlan, NeverRemovesMostOfTheProgrammeWithoutSayingSo) {
  CutSettings settings{0.5, 12, 0.1, 0.1, CutStrength::dense};
  std::vector<Pause> pauses;
  for (int i = 0; i < 10; ++i) pauses.push_back({i * 10.0 + 1.0, i * 10.0 + 1.0 + 3.0 + i * 0.5});
  auto outcome = build_plan(pauses, 100.0, settings, {});
  EXPECT_LE(removed_seconds(outcome.plan), 50.0);
  EXPECT_FALSE(outcome.note.empty());
  EXPECT_TRUE(overcut_warning(outcome.plan, 100.0).empty());

  // Clearing all restores puts every cut back in force, above half. The plan is kept, but
  // overcut_warning now reports it.
  set_restored(outcome.plan, {});
  EXPECT_GT(removed_seconds(outcome.plan), 50.0) << "the user's own choice is honoured";
  EXPECT_NE(overcut_warning(outcome.plan, 100.0).find("вирізано"), std::string::npos);
}

TEST(EditPlan, RoundTripsThroughJson) {
  EditPlan plan{{{"cut-1500", 1.5, 2.5, "Пауза 1,0 с", CutKind::pause, true}}};
  auto back = edit_plan_from_json(to_json(plan));
  ASSERT_EQ(back.segments.size(), 1u);
  EXPECT_EQ(to_json(back), to_json(plan));
  // A null JSON reads as a plan with no segments instead of failing.
  EXPECT_TRUE(edit_plan_from_json(nlohmann::json()).segments.empty());
}

TEST(Timeline, KeepsTheComplementOnTheFrameGrid) {
  // Cut a is moved onto the 1/30 s grid: 1.013 becomes 1.0 and 2.02 becomes 2.0. Cut c starts at
  // 8.49, which becomes 8.5. Cut b is restored, so it does not split the middle keep, leaving two
  // keeps.
  EditPlan plan{{{"a", 1.013, 2.02, "", CutKind::pause, false},
                 {"b", 4.0, 5.0, "", CutKind::pause, true},
                 {"c", 8.49, 10.0, "", CutKind::pause, false}}};
  Timeline t = Timeline::from_plan(plan, 10.0, 30);
  ASSERT_EQ(t.keeps().size(), 2u);
  for (const auto& k : t.keeps()) {
    EXPECT_NEAR(k.start * 30, std::round(k.start * 30), 1e-9);
    EXPECT_NEAR(k.end * 30, std::round(k.end * 30), 1e-9);
  }
  EXPECT_DOUBLE_EQ(t.keeps()[0].end, 1.0);
  EXPECT_DOUBLE_EQ(t.keeps()[1].start, 2.0);
  EXPECT_DOUBLE_EQ(t.keeps()[1].end, 8.5);
  EXPECT_NEAR(t.final_duration(), 10.0 - (2.02 - 1.013) - (10.0 - 8.49), 1.0 / 30);

  struct Case {
    double source;
    double final_time;
  };
  // 0.5 s lies before any cut and is unchanged. 1.5 s falls inside cut a and lands on the join at
  // 1.0. 3.0 s moves back by the 1 s removed. 9.0 s is inside the trailing cut and maps to the
  // final end, 1 + 6.5 = 7.5 s.
  for (auto c : std::vector<Case>{{0.5, 0.5}, {1.5, 1.0}, {3.0, 2.0}, {9.0, 7.5}}) {
    EXPECT_NEAR(t.to_final(c.source), c.final_time, 1e-9) << c.source;
  }

  // Many small cuts: rounding each to the frame grid must not add up.
  EditPlan many;
  double exact = 0;
  // Each cut is 10.368 frames. Rounding every one on its own would drift by about 0.37 frame each,
  // near 0.49 s over 40 cuts, yet the total must stay within half a frame.
  for (int i = 0; i < 40; ++i) {
    many.segments.push_back({std::to_string(i), i * 2.0 + 0.5, i * 2.0 + 0.5 + 0.3456, "", CutKind::pause, false});
    exact += 0.3456;
  }
  EXPECT_NEAR(Timeline::from_plan(many, 100.0, 30).final_duration(), 100.0 - exact, 0.5 / 30);

  // A cut covering the whole programme leaves nothing to keep, and from_plan throws.
  EditPlan everything{{{"all", 0, 10.0, "", CutKind::pause, false}}};
  EXPECT_THROW(Timeline::from_plan(everything, 10.0, 30), PipelineError);
}

}  // namespace
}  // namespace velmora::pipeline
