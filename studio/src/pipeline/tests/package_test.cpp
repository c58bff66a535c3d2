/*
 * Tests what is built on the final timeline after a cut. Transcript words are moved to final times
 * and dropped where cut, grouped into caption cues by speaker, and written as SRT, VTT and a
 * paragraph record. The draft publishing package must hold every field, with chapters only at
 * joins, and make_package must fall back to or merge with the draft when the author fails or
 * leaves fields out.
 */
#include <gtest/gtest.h>

#include "pipeline/captions.hpp"
#include "pipeline/publishing_package.hpp"
#include "pipeline/timeline.hpp"

namespace velmora::pipeline {
namespace {

// Cuts 1.0–3.0 s from a 10 s programme, so anything after 3.0 s moves 2 s earlier.
Timeline cut_one_to_three() {
  return Timeline::from_plan(EditPlan{{{"x", 1.0, 3.0, "", CutKind::pause, false}}}, 10.0, 30);
}

TEST(Captions, FollowTheFinalTimelineAndDropCutWords) {
  // The filler word at 1.5–2.0 s lies inside the cut and must disappear. "Сьогодні" at 3.2 s moves
  // to 1.2 s.
  Transcript source{{{0.2, 0.6, "Привіт", "A"},
                     {0.6, 0.9, "всім", "A"},
                     {1.5, 2.0, "еее", "A"},
                     {3.2, 3.8, "Сьогодні", "B"},
                     {3.8, 4.3, "про", "B"}}};
  Transcript final = remap_to_final(source, cut_one_to_three());
  ASSERT_EQ(final.words.size(), 4u);
  EXPECT_NEAR(final.words[2].start, 1.2, 1e-9);

  // Speaker A's words form one cue, 0.2–0.9 s. Speaker B's form the next, 1.2–2.3 s, the source
  // 3.2–4.3 s less 2 s.
  auto cues = build_cues(final);
  ASSERT_EQ(cues.size(), 2u) << "a new speaker starts a new cue";
  EXPECT_EQ(to_srt(cues),
            "1\n00:00:00,200 --> 00:00:00,900\nПривіт всім\n\n"
            "2\n00:00:01,200 --> 00:00:02,300\nСьогодні про\n\n");
  // VTT differs from SRT in its header and in using a dot before the milliseconds.
  EXPECT_EQ(to_vtt(cues).rfind("WEBVTT\n\n00:00:00.200 --> 00:00:00.900\nПривіт всім\n\n", 0), 0u);

  auto record = transcript_record(final);
  ASSERT_EQ(record["paragraphs"].size(), 2u);
  EXPECT_EQ(record["paragraphs"][1]["speaker"], "B");
  EXPECT_NEAR(record["paragraphs"][1]["start"].get<double>(), 1.2, 1e-9);
}

TEST(PublishingPackage, DraftHasEveryFieldAndChaptersOnTheFinalTimeline) {
  EditPlan plan;
  // Pauses at 40, 80, 120 and 160 s, lasting 5, 6, 7 and 8 s: 26 s cut from 200 s, leaving 174 s.
  for (int i = 0; i < 4; ++i) plan.segments.push_back({"p" + std::to_string(i), 40.0 * (i + 1), 40.0 * (i + 1) + 5 + i, "", CutKind::pause, false});
  Timeline timeline = Timeline::from_plan(plan, 200.0, 30);
  PackageContext context{"Мій перший влог про каву", "youtube", timeline.final_duration(), {}, join_points(timeline),
                         {{true, "Гучність", ""}}, false};
  auto package = draft_package(context);

  for (const char* key : {"recommended_title", "titles", "description", "chapters", "tags", "hashtags",
                          "pinned_comment", "thumbnail_concepts", "recommendation_fit_score", "retention_risk_score",
                          "growth_notes", "policy_risks", "publishing_checklist", "shorts_ideas"}) {
    EXPECT_TRUE(package.contains(key)) << key;
  }
  EXPECT_EQ(package["generated_by"], "draft");
  EXPECT_FALSE(package.contains("llm_error"));
  EXPECT_EQ(package["recommended_title"], "Мій перший влог про каву");

  // The first chapter is at zero. Every later one must lie before the end and on a join's final
  // time, so no chapter starts in the middle of a cut.
  const auto& chapters = package["chapters"];
  ASSERT_GE(chapters.size(), 3u);
  EXPECT_EQ(chapters[0]["time"], 0.0);
  for (std::size_t i = 1; i < chapters.size(); ++i) {
    double t = chapters[i]["time"];
    EXPECT_LT(t, timeline.final_duration());
    bool at_a_join = false;
    for (const auto& j : context.joins) at_a_join = at_a_join || std::abs(j.final_time - t) < 1e-9;
    EXPECT_TRUE(at_a_join) << "chapter at " << t << " is not where a cut joins the final video";
  }
}

// Throws a two-line message, which make_package must record unchanged as llm_error on the draft it
// falls back to.
class FailingAuthor : public PackageAuthor {
 public:
  std::string name() const override { return "test-model"; }
  nlohmann::json write(const PackageContext&, CancelToken&) override {
    throw std::runtime_error("provider said no\nsecond line");
  }
};

// Returns only two fields. make_package keeps them, credits the author's name, and fills every
// other field from the draft.
class PartialAuthor : public PackageAuthor {
 public:
  std::string name() const override { return "test-model"; }
  nlohmann::json write(const PackageContext&, CancelToken&) override {
    return {{"recommended_title", "Кава"}, {"titles", {"Кава", "Про каву"}}};
  }
};

TEST(PublishingPackage, AuthorFailureFallsBackToTheDraftWithTheReason) {
  PackageContext context{"Кава", "podcast", 60, {}, {}, {}, false};
  CancelToken cancel;
  FailingAuthor failing;
  auto draft = make_package(context, &failing, cancel);
  EXPECT_EQ(draft["generated_by"], "draft");
  EXPECT_EQ(draft["llm_error"], "provider said no\nsecond line");

  PartialAuthor partial;
  auto written = make_package(context, &partial, cancel);
  EXPECT_EQ(written["generated_by"], "test-model");
  EXPECT_EQ(written["titles"].size(), 2u);
  EXPECT_TRUE(written["chapters"].is_array()) << "fields the author left out come from the draft";
  EXPECT_FALSE(written.contains("llm_error"));
}

}  // namespace
}  // namespace velmora::pipeline
