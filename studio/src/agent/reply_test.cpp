/*
 * Checks compose_reply on whole sentences: a table of interpretations and outcomes against the
 * sample job, the shortening of long restore lists, and the Ukrainian plural endings from counted.
 */
#include "reply.hpp"

#include <gtest/gtest.h>

#include "test_job.hpp"
#include "wording.hpp"

namespace velmora::agent {
namespace {

using A = ActionType;

// Each row names its case, then gives the interpretation as actions, memories and notes, the
// outcome as applied types, refusal and remarks, and the exact reply.
TEST(ComposeReply, SaysWhatWasDoneOrWhyNot) {
  // s1 and s3 are the sample job's pauses at 0:12–0:14 and 1:23–1:25, as the first expected reply
  // spells out.
  const Action restore{A::restore_segments, {"s1", "s3"}};
  // The content ends in a full stop, which the reply drops inside the quote.
  const Memory keep{"keep", "Користувач повертає вирізані паузи: залишати їх.", "p7"};
  const struct {
    const char* name;
    Interpretation interpretation;
    // A default Outcome applies nothing, so in the note-only row the help text follows the
    // explanation.
    Outcome outcome;
    const char* reply;
  } cases[] = {
      {"restore and render",
       {{restore}, {}, {}},
       {{A::restore_segments, A::rerender}, "", {}},
       "Повернув 2 фрагменти: пауза 0:12–0:14, пауза 1:23–1:25. Запустив перерендер — нове відео з'явиться тут, щойно "
       "він завершиться."},
      {"refused while the job runs, memory kept",
       {{restore}, {keep}, {}},
       {{}, "Обробка ще триває — дочекайтеся завершення.", {}},
       "Не застосував змін. Обробка ще триває — дочекайтеся завершення. Запам'ятав для наступних обробок: "
       "«Користувач повертає вирізані паузи: залишати їх»."},
      {"no cut there, nearest offered",
       {{}, {}, {{Note::Kind::no_cut_at_time, "pause", 300}}},
       {},
       "Не знайшов вирізаної паузи біля 5:00. Найближчі вирізані місця: 1:23 (пауза), 0:12 (пауза), 1:02:05 (пауза). "
       "Я можу: повернути вирізане («поверни паузу на 1:23», «поверни всі паузи»), різати щільніше чи делікатніше, "
       "переписати назву й опис, перерендерити відео."},
      {"nothing understood",
       {},
       {},
       "Не зрозумів, що змінити. Я можу: повернути вирізане («поверни паузу на 1:23», «поверни всі паузи»), різати "
       "щільніше чи делікатніше, переписати назву й опис, перерендерити відео."},
      {"package rewrite",
       {{{A::rewrite_package, {}}}, {}, {}},
       {{A::rewrite_package}, "", {}},
       "Запустив нову версію publishing package: назви, опис, теги."},
      {"package rewrite with a wish it cannot pass on",
       {{{A::rewrite_package, {}}}, {}, {{Note::Kind::package_wish, "", 0, "згадай бренд"}}},
       {{A::rewrite_package}, "", {}},
       "Запустив нову версію publishing package: назви, опис, теги. Побажання «згадай бренд» автор пакета поки не "
       "отримує: нова версія складається з відео й транскрипту, тож перевірте текст і підправте вручну."},
  };
  // The same sample job the interpreter tests use, so nearest cuts and restore descriptions come
  // from its segments.
  const JobContext job = sample_job();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compose_reply(c.interpretation, job, c.outcome), c.reply);
  }
}

// Six one-second filler cuts ten seconds apart: only four are described, the other two are
// counted.
TEST(ComposeReply, LongRestoreListIsShortened) {
  JobContext job;
  Action restore{A::restore_segments, {}};
  for (int i = 0; i < 6; ++i) {
    // Each cut starts at i*10 seconds and lasts one second, so format_clock gives 0:00–0:01,
    // 0:10–0:11 and so on.
    job.segments.push_back({"c" + std::to_string(i), i * 10.0, i * 10.0 + 1, "filler", false});
    restore.segment_ids.push_back("c" + std::to_string(i));
  }
  EXPECT_EQ(compose_reply({{restore}, {}, {}}, job, {{A::restore_segments}, "", {}}),
            "Повернув 6 фрагментів: слово-паразит 0:00–0:01, слово-паразит 0:10–0:11, слово-паразит 0:20–0:21, "
            "слово-паразит 0:30–0:31 і ще 2.");
}

// One form for 1 and 21, another for 2, 4 and 22, and the third for 5 and for 11, 12 and 111,
// where the teens override the last digit.
TEST(Counted, UkrainianPluralEndings) {
  const struct {
    std::size_t n;
    const char* text;
  } cases[] = {{1, "1 фрагмент"}, {2, "2 фрагменти"}, {4, "4 фрагменти"}, {5, "5 фрагментів"}, {11, "11 фрагментів"},
               {12, "12 фрагментів"}, {21, "21 фрагмент"}, {22, "22 фрагменти"}, {111, "111 фрагментів"}};
  for (const auto& c : cases) EXPECT_EQ(counted(c.n, "фрагмент", "фрагменти", "фрагментів"), c.text);
}

}  // namespace
}  // namespace velmora::agent
