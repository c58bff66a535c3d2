/*
 * Writes the Ukrainian chat reply from an interpretation and the outcome of applying it.
 * compose_reply adds sentences in a fixed order: a refusal, one per applied action, the rerender
 * notice, outcome remarks, an explanation per note, the remembered memories, and help text when
 * nothing else was said or only notes were. Helpers look cuts up in the job by id and phrase times
 * with format_clock and kinds with kind_words.
 */
#include "reply.hpp"

#include <algorithm>
#include <cmath>

#include "clock_time.hpp"
#include "wording.hpp"

namespace velmora::agent {
namespace {

// Restore sentences describe at most this many cuts and count the rest.
constexpr std::size_t kListedCuts = 4;

const char* const kHelp =
    "Я можу: повернути вирізане («поверни паузу на 1:23», «поверни всі паузи»), різати щільніше чи "
    "делікатніше, переписати назву й опис, перерендерити відео.";

// True when the outcome lists this action type as having taken effect.
bool applied(const Outcome& outcome, ActionType type) {
  return std::find(outcome.applied.begin(), outcome.applied.end(), type) != outcome.applied.end();
}

// Linear lookup by id; null when the job has no such cut.
const Segment* segment(const JobContext& job, const std::string& id) {
  for (const auto& s : job.segments)
    if (s.id == id) return &s;
  return nullptr;
}

// Counts all ids with the right plural ending but describes only the first kListedCuts; e.g. six
// ids give four descriptions and "і ще 2".
std::string restored_list(const Action& action, const JobContext& job) {
  std::string text = "Повернув " + counted(action.segment_ids.size(), "фрагмент", "фрагменти", "фрагментів") + ": ";
  for (std::size_t i = 0; i < action.segment_ids.size() && i < kListedCuts; ++i) {
    const Segment* s = segment(job, action.segment_ids[i]);
    // An id missing from the job gets no description but still counts in the total.
    if (!s) continue;
    if (i > 0) text += ", ";
    text += std::string(kind_words(s->kind).one) + " " + format_clock(s->start) + "–" + format_clock(s->end);
  }
  if (action.segment_ids.size() > kListedCuts) text += " і ще " + std::to_string(action.segment_ids.size() - kListedCuts);
  return text + ".";
}

// The cuts still in place nearest to a moment, so the user can name one that exists.
std::string nearest_cuts(const JobContext& job, double t, const std::string& kind) {
  // Only cuts still in place, of the note's kind or any kind when it is empty, are offered; with
  // none the result is empty and the sentence ends with the note.
  std::vector<const Segment*> cut;
  for (const auto& s : job.segments)
    if (!s.restored && (kind.empty() || s.kind == kind)) cut.push_back(&s);
  if (cut.empty()) return "";
  // Ordered by how far each cut's start lies from t, and the first three are listed; e.g. for 5:00
  // on the sample job the pauses at 1:23, 0:12 and 1:02:05 come out in that order.
  std::sort(cut.begin(), cut.end(), [t](auto a, auto b) { return std::abs(a->start - t) < std::abs(b->start - t); });
  std::string text = " Найближчі вирізані місця: ";
  for (std::size_t i = 0; i < cut.size() && i < 3; ++i)
    text += (i ? ", " : "") + format_clock(cut[i]->start) + " (" + std::string(kind_words(cut[i]->kind).one) + ")";
  return text + ".";
}

// One sentence per note kind, filled in with the kind's words and the note's time or the user's
// text.
std::string explain(const Note& note, const JobContext& job) {
  const KindWords& words = kind_words(note.segment_kind);
  switch (note.kind) {
    case Note::Kind::no_edit_plan:
      return "У цієї обробки немає вирізаних фрагментів — повертати нічого.";
    case Note::Kind::no_cut_at_time:
      return "Не знайшов " + std::string(words.missing_one) + " біля " + format_clock(note.time) + "." +
             nearest_cuts(job, note.time, note.segment_kind);
    case Note::Kind::already_restored:
      return "Фрагмент на " + format_clock(note.time) + " (" + std::string(words.one) + ") вже повернуто у відео.";
    case Note::Kind::none_of_kind:
      return "Серед вирізаного немає " + std::string(words.none) + ".";
    case Note::Kind::all_restored:
      return "Усі " + std::string(words.many) + " вже повернуті у відео.";
    case Note::Kind::need_target:
      return "Уточніть, що саме повернути: напишіть час зі списку «Що вирізано» (наприклад, «поверни паузу на 1:23») "
             "або попросіть повернути всі " + std::string(words.many) + ".";
    case Note::Kind::package_wish:
      return "Побажання «" + note.text + "» автор пакета поки не отримує: нова версія складається з відео й "
             "транскрипту, тож перевірте текст і підправте вручну.";
    case Note::Kind::strength_conflict:
      return "Ви просите різати і щільніше, і делікатніше — напишіть, що з двох.";
  }
  // Reached only for a kind value outside the enumerators.
  return "";
}

// Memory texts end in a full stop; stripping it keeps the quote from closing as ".»." in the
// reply.
std::string without_full_stop(std::string text) {
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Joins sentences with one space and skips empty ones.
void add(std::string& reply, const std::string& sentence) {
  if (sentence.empty()) return;
  if (!reply.empty()) reply += " ";
  reply += sentence;
}

}  // namespace

std::string compose_reply(const Interpretation& interpretation, const JobContext& job, const Outcome& outcome) {
  std::string reply;
  // A refusal is reported only when there were actions to refuse; memories and notes are still
  // reported after it.
  if (!outcome.refusal.empty() && !interpretation.actions.empty())
    add(reply, "Не застосував змін. " + outcome.refusal);
  for (const auto& action : interpretation.actions) {
    // Requested actions the outcome did not apply get no sentence here.
    if (!applied(outcome, action.type)) continue;
    switch (action.type) {
      case ActionType::restore_segments: add(reply, restored_list(action, job)); break;
      case ActionType::cut_more: add(reply, "Ріжу щільніше: паузи коротші, зайвого менше."); break;
      case ActionType::cut_less: add(reply, "Ріжу делікатніше: залишаю більше природних пауз."); break;
      case ActionType::rewrite_package: add(reply, "Запустив нову версію publishing package: назви, опис, теги."); break;
      // Rerender is announced after the loop from the outcome alone, so its sentence follows every
      // other action sentence.
      case ActionType::rerender: break;
    }
  }
  if (applied(outcome, ActionType::rerender))
    add(reply, "Запустив перерендер — нове відео з'явиться тут, щойно він завершиться.");
  for (const auto& remark : outcome.remarks) add(reply, remark);
  for (const auto& note : interpretation.notes) add(reply, explain(note, job));
  if (!interpretation.memories.empty()) {
    std::string remembered = "Запам'ятав для наступних обробок: ";
    for (std::size_t i = 0; i < interpretation.memories.size(); ++i)
      remembered += (i ? "; «" : "«") + without_full_stop(interpretation.memories[i].content) + "»";
    add(reply, remembered + ".");
  }
  // An empty reply gets the help text behind a "did not understand" line; when notes were
  // explained but nothing applied, help is appended so the user sees what to ask.
  if (reply.empty()) reply = std::string("Не зрозумів, що змінити. ") + kHelp;
  else if (outcome.applied.empty() && !interpretation.notes.empty()) add(reply, kHelp);
  return reply;
}

}  // namespace velmora::agent
