/*
 * Checks the rule-based interpreter end to end: each message is read against the shared sample job
 * and the actions, memories and notes it yields are compared in full and in order. A second test
 * runs requests on an empty job to show what still comes out without a plan or project.
 */
#include "interpreter.hpp"

#include <gtest/gtest.h>

#include "test_job.hpp"

namespace velmora::agent {
namespace {

using K = Note::Kind;

Action restore(std::vector<std::string> ids) { return {ActionType::restore_segments, std::move(ids)}; }
Action act(ActionType type) { return {type, {}}; }
// Expected memories carry "p7", which has to match the sample job's project id for the comparisons
// to pass.
Memory memo(std::string kind, std::string content) { return {std::move(kind), std::move(content), "p7"}; }

// The two cut-strength memory texts, spelled exactly as the interpreter writes them.
const std::string kMore = "Користувач просить різати щільніше: коротші паузи, менше зайвого.";
const std::string kLess = "Користувач просить різати менше: делікатніший монтаж, природні паузи.";

// The editor's requests and what they produce on the sample job.
TEST(Interpret, PhrasesToActionsAndMemories) {
  // As the rows show, the sample job has pauses s1, s3 and s6, fillers s2 and s5, one event that
  // is already restored, and no cut of kind mixed.
  const struct {
    // "поверни паузу на 1:20" relies on the finished-video fallback: no pause lies within a second
    // of 80 s on the source timeline, but 1:20 of the edited video is where s3 was cut.
    const char* message;
    // Restore ids are expected in source-timeline order; "поверни все" restores every cut still in
    // place but, naming no kind, writes no memory.
    std::vector<Action> actions;
    // "не вирізай мої жарти про котів" yields only a keep memory, because a keep wish with no
    // kind, time or "nothing" restores nothing now.
    std::vector<Memory> memories;
    // "поверни першу подію" gives all_restored because the job's only event is back already, so
    // first has no candidate.
    std::vector<Note> notes;
  } cases[] = {
      {"Поверни паузу на 1:23", {restore({"s3"})}, {}, {}},
      {"поверни паузу на 1 хв 24 с", {restore({"s3"})}, {}, {}},
      {"віднови паузу на 1:02:05", {restore({"s6"})}, {}, {}},
      {"restore the cut at 0:42", {restore({"s2"})}, {}, {}},
      {"bring back the filler at 130s", {restore({"s5"})}, {}, {}},
      {"поверни слово-паразит на 2:10 і паузу на 0:13", {restore({"s1", "s5"})}, {}, {}},
      // 1:20 of the finished video is where the cut at 1:23 of the source was
      {"поверни паузу на 1:20", {restore({"s3"})}, {}, {}},
      {"поверни всі паузи", {restore({"s1", "s3", "s6"})}, {memo("keep", "Користувач повертає вирізані паузи: залишати їх.")}, {}},
      {"Bring back all filler cuts", {restore({"s2", "s5"})}, {memo("keep", "Користувач повертає вирізані слова-паразити: залишати їх.")}, {}},
      {"поверни слова-паразити і перерендер", {restore({"s2", "s5"}), act(ActionType::rerender)}, {memo("keep", "Користувач повертає вирізані слова-паразити: залишати їх.")}, {}},
      {"поверни все", {restore({"s1", "s2", "s3", "s5", "s6"})}, {}, {}},
      {"не вирізай паузи", {restore({"s1", "s3", "s6"})}, {memo("keep", "Не вирізай паузи: користувач просить їх залишати.")}, {}},
      {"Don't cut filler words", {restore({"s2", "s5"})}, {memo("keep", "Користувач просить не вирізати слова-паразити.")}, {}},
      {"не вирізай мої жарти про котів", {}, {memo("keep", "Не вирізати: мої жарти про котів")}, {}},
      {"поверни останню паузу", {restore({"s6"})}, {}, {}},
      {"restore the first cut", {restore({"s1"})}, {}, {}},
      {"поверни першу подію", {}, {}, {{K::all_restored, "event", 0}}},
      {"нічого не вирізай", {restore({"s1", "s2", "s3", "s5", "s6"})}, {memo("keep", "Нічого не вирізай: користувач просить залишати все як є.")}, {}},
      {"поверни паузи з 0:10 до 1:30", {restore({"s1", "s3"})}, {}, {}},
      {"restore everything between 0:40 and 2:15", {restore({"s2", "s3", "s5"})}, {}, {}},
      {"поверни все між 1:35 і 1:45", {}, {}, {{K::all_restored, ""}}},
      {"поверни паузу на 0:13 і на 1:23", {restore({"s1", "s3"})}, {}, {}},
      {"I want to restore 0:13 and 2:10", {restore({"s1", "s5"})}, {}, {}},
      {"поверни паузу на 5:00", {}, {}, {{K::no_cut_at_time, "pause", 300}}},
      {"поверни паузу на 25-й секунді", {}, {}, {{K::no_cut_at_time, "pause", 25}}},
      {"поверни шум на 1:40", {}, {}, {{K::already_restored, "event", 100}}},
      {"поверни паузу", {}, {}, {{K::need_target, "pause", 0}}},
      {"поверни подію", {}, {}, {{K::all_restored, "event", 0}}},
      {"поверни змішані фрагменти", {}, {}, {{K::none_of_kind, "mixed", 0}}},
      {"Ріж щільніше", {act(ActionType::cut_more)}, {memo("cut_strength", kMore)}, {}},
      {"ріж сильніше", {act(ActionType::cut_more)}, {memo("cut_strength", kMore)}, {}},
      {"cut more aggressively", {act(ActionType::cut_more)}, {memo("cut_strength", kMore)}, {}},
      {"Зроби монтаж делікатнішим", {act(ActionType::cut_less)}, {memo("cut_strength", kLess)}, {}},
      {"ріж менше", {act(ActionType::cut_less)}, {memo("cut_strength", kLess)}, {}},
      {"cut less", {act(ActionType::cut_less)}, {memo("cut_strength", kLess)}, {}},
      {"не ріж так агресивно", {act(ActionType::cut_less)}, {memo("cut_strength", kLess)}, {}},
      {"less aggressive please", {act(ActionType::cut_less)}, {memo("cut_strength", kLess)}, {}},
      {"ріж щільніше і водночас делікатніше", {}, {}, {{K::strength_conflict, "", 0}}},
      {"Перепиши опис", {act(ActionType::rewrite_package)}, {}, {}},
      {"Перепиши title під пошук, згадай бренд", {act(ActionType::rewrite_package)}, {}, {{K::package_wish, "", 0, "під пошук, згадай бренд"}}},
      {"перепиши опис і перерендер", {act(ActionType::rewrite_package), act(ActionType::rerender)}, {}, {}},
      {"зміни назву", {act(ActionType::rewrite_package)}, {}, {}},
      {"Зроби новий заголовок", {act(ActionType::rewrite_package)}, {}, {}},
      {"new title please", {act(ActionType::rewrite_package)}, {}, {}},
      {"rewrite the title", {act(ActionType::rewrite_package)}, {}, {}},
      {"перерендер", {act(ActionType::rerender)}, {}, {}},
      {"render again", {act(ActionType::rerender)}, {}, {}},
      {"не рендер поки", {}, {}, {}},
      {"Запам'ятай: я люблю короткі назви", {}, {memo("style", "я люблю короткі назви")}, {}},
      {"завжди ріж щільніше", {act(ActionType::cut_more)}, {memo("cut_strength", kMore)}, {}},
      {"залиш назву як є", {}, {}, {}},
      {"Привіт, як справи?", {}, {}, {}},
  };
  // One job serves every row; interpret only reads it.
  const JobContext job = sample_job();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Interpretation got = interpret(c.message, job);
    // Comparing the three lists separately shows which part of a result differs.
    EXPECT_EQ(got.actions, c.actions);
    EXPECT_EQ(got.memories, c.memories);
    EXPECT_EQ(got.notes, c.notes);
  }
}

TEST(Interpret, JobWithoutCutsOrProject) {
  // A default JobContext has no plan, no cuts and an empty project id.
  const JobContext job;
  const Interpretation restore = interpret("поверни всі паузи", job);
  EXPECT_TRUE(restore.actions.empty());
  EXPECT_TRUE(restore.memories.empty());
  // One no_edit_plan note covers the request, and with no pause in the job no keep memory is
  // written either.
  EXPECT_EQ(restore.notes, (std::vector<Note>{{K::no_edit_plan, "", 0}}));
  const Interpretation tighter = interpret("ріж щільніше", job);
  // Strength memories do not depend on the plan, and with no project the memory's project id is
  // empty, so it applies everywhere.
  EXPECT_EQ(tighter.memories, (std::vector<Memory>{{"cut_strength", kMore, ""}}));
}

}  // namespace
}  // namespace velmora::agent
