/*
 * Turns a chat message into actions, notes and memories without a language model: read_request
 * parses the words, interpret resolves restore requests against the job's cuts and then adds
 * strength, package and rerender actions, and collect_memories records lasting preferences last.
 * Restore targets are picked by a time span, by single moments, by first or last, or by kind, and
 * all chosen ids go into one restore_segments action in source-timeline order. Targets that yield
 * nothing become notes, so the reply can explain them instead of failing.
 */
#include "interpreter.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "request.hpp"
#include "wording.hpp"

namespace velmora::agent {
namespace {

// How far from a cut a named moment may fall and still mean it: players and speech round to the second.
constexpr double kTolerance = 1.0;

// Zero when t falls inside the cut, otherwise the gap to its nearer edge; e.g. t=10 against a cut
// 12–14 gives 2.
double distance(double t, const Segment& s) { return t < s.start ? s.start - t : t > s.end ? t - s.end : 0; }

// Pointers into job.segments ordered by start; the stable sort keeps plan order for cuts that
// start together.
std::vector<const Segment*> by_start(const JobContext& job) {
  std::vector<const Segment*> sorted;
  for (const auto& s : job.segments) sorted.push_back(&s);
  std::stable_sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->start < b->start; });
  return sorted;
}

// Picks the cut a moment means in two passes: first on the source timeline, the fitting cut whose
// span lies within kTolerance of t, nearest first; failing that, on the finished-video timeline,
// where each still-cut segment collapses to a point at its start minus the length of all earlier
// still-cut segments.
template <typename Fits>
const Segment* find_near(const JobContext& job, double t, Fits fits) {
  const Segment* best = nullptr;
  for (const auto& s : job.segments) {
    if (!fits(s) || distance(t, s) > kTolerance) continue;
    // On equal distance a later cut replaces a best that is already restored, so a cut still in
    // place is preferred in a tie.
    if (!best || distance(t, s) < distance(t, *best) || (distance(t, s) == distance(t, *best) && best->restored))
      best = &s;
  }
  if (best) return best;
  // Someone watching the finished video names its clock: a cut sits there as a point.
  double removed = 0;
  // Starting at kTolerance and accepting gap <= best_gap means only points within one second
  // count, and among equal gaps the later cut wins.
  double best_gap = kTolerance;
  for (const Segment* s : by_start(job)) {
    // Restored cuts are part of the finished video, so they neither match nor add to the removed
    // time.
    if (s->restored) continue;
    // E.g. with cuts 12–14 and 83–85 still in place, the second sits at 81 in the finished video,
    // so a moment of 80.5 matches it.
    const double gap = std::abs(t - (s->start - removed));
    if (fits(*s) && gap <= best_gap) {
      best = s;
      best_gap = gap;
    }
    // Added even when the kind does not fit, since every cut still in place shortens the video
    // before later ones.
    removed += s->end - s->start;
  }
  return best;
}

// The kind to name in a note when the request named exactly one; otherwise empty, meaning any
// kind.
std::string single_kind(const Request& r) { return r.kinds.size() == 1 ? *r.kinds.begin() : std::string(); }

// Fills chosen with ids of cuts to bring back, by span, by listed times or by kind, pushing a note
// for each target that yields nothing; every is the caller's all-of-them flag. A single
// restore_segments action is added only if something was chosen.
void resolve_restore(const Request& r, bool every, const JobContext& job, Interpretation& out) {
  // Without a plan or any cuts no target can resolve, so one no_edit_plan note stands for the
  // whole request.
  if (!job.has_edit_plan || job.segments.empty()) {
    out.notes.push_back({Note::Kind::no_edit_plan, "", 0});
    return;
  }
  // An empty kind set accepts every cut.
  auto fits = [&](const Segment& s) { return r.kinds.empty() || r.kinds.contains(s.kind); };
  std::set<std::string> chosen;
  // A span reads the first two times in either order; every fitting cut overlapping [from, to],
  // even at an edge, counts.
  if (r.span) {
    const double from = std::min(r.times[0], r.times[1]);
    const double to = std::max(r.times[0], r.times[1]);
    bool any = false;
    for (const auto& s : job.segments) {
      if (!fits(s) || s.end < from || s.start > to) continue;
      any = true;
      if (!s.restored) chosen.insert(s.id);
    }
    // Tells apart a span overlapping no fitting cut from one whose overlapping cuts are all
    // restored already.
    if (!any) out.notes.push_back({Note::Kind::no_cut_at_time, single_kind(r), from});
    else if (chosen.empty()) out.notes.push_back({Note::Kind::all_restored, single_kind(r)});
  } else if (!r.times.empty()) {
    // Each named moment resolves on its own, so one message can restore several cuts and note
    // misses for others.
    for (double t : r.times) {
      const Segment* hit = find_near(job, t, fits);
      // A restored hit comes only from find_near's first pass, since its second pass skips
      // restored cuts.
      if (!hit)
        out.notes.push_back({Note::Kind::no_cut_at_time, single_kind(r), t});
      else if (hit->restored)
        out.notes.push_back({Note::Kind::already_restored, hit->kind, t});
      else
        chosen.insert(hit->id);
    }
  } else {
    // With no time, each named kind is handled separately; an empty kind string stands for any
    // kind, as in "поверни все".
    std::vector<std::string> kinds(r.kinds.begin(), r.kinds.end());
    if (kinds.empty()) kinds.push_back("");
    for (const auto& kind : kinds) {
      std::vector<const Segment*> matching;
      std::vector<const Segment*> cut;
      for (const auto& s : job.segments) {
        if (!kind.empty() && s.kind != kind) continue;
        matching.push_back(&s);
        if (!s.restored) cut.push_back(&s);
      }
      // Everything still cut is taken when all were asked for, or when a named kind has just one
      // cut left; a lone cut of unnamed kind still needs a target.
      const bool pick_all = every || (cut.size() == 1 && !kind.empty());
      // First or last takes the earliest or latest still-cut segment by start unless every
      // overrides it; e.g. "поверни останню паузу" over pauses at 12, 83 and 3725 s restores the
      // one at 3725.
      const bool pick_end = r.pick != Request::Pick::any && !cut.empty();
      if (pick_end && !every) {
        const auto by_time = [](auto a, auto b) { return a->start < b->start; };
        const Segment* end = r.pick == Request::Pick::first ? *std::min_element(cut.begin(), cut.end(), by_time)
                                                            : *std::max_element(cut.begin(), cut.end(), by_time);
        chosen.insert(end->id);
      } else if (matching.empty())
        out.notes.push_back({Note::Kind::none_of_kind, kind, 0});
      else if (cut.empty())
        out.notes.push_back({Note::Kind::all_restored, kind, 0});
      else if (!pick_all)
        out.notes.push_back({Note::Kind::need_target, kind, 0});
      else
        for (auto s : cut) chosen.insert(s->id);
    }
  }
  // An empty choice adds no action, so a request that only produced notes changes nothing.
  if (chosen.empty()) return;
  Action action{ActionType::restore_segments, {}};
  // Ids are emitted in source-timeline order, not the order found; chosen being a set drops
  // duplicates when two moments hit the same cut.
  for (const Segment* s : by_start(job))
    if (chosen.contains(s->id)) action.segment_ids.push_back(s->id);
  out.actions.push_back(std::move(action));
}

// True if any cut, restored or not, has this kind.
bool has_kind(const JobContext& job, const std::string& kind) {
  return std::any_of(job.segments.begin(), job.segments.end(), [&](const Segment& s) { return s.kind == kind; });
}

// Memories carry the job's project id, empty when it has none, and one identical to a memory
// already listed is not added again.
void remember(Interpretation& out, const JobContext& job, std::string kind, std::string content) {
  Memory memory{std::move(kind), std::move(content), job.project_id};
  if (std::find(out.memories.begin(), out.memories.end(), memory) == out.memories.end())
    out.memories.push_back(std::move(memory));
}

// Derives lasting preferences from the request: cut strength, keeping everything, and, for
// requests without times, keep wishes per kind or as free text.
void collect_memories(const Request& r, const JobContext& job, Interpretation& out) {
  if (r.strength == Strength::more)
    remember(out, job, "cut_strength", "Користувач просить різати щільніше: коротші паузи, менше зайвого.");
  if (r.strength == Strength::less)
    remember(out, job, "cut_strength", "Користувач просить різати менше: делікатніший монтаж, природні паузи.");
  // Keeping everything takes precedence over per-kind and free-text keep wishes.
  if (r.nothing)
    remember(out, job, "keep", "Нічого не вирізай: користувач просить залишати все як є.");
  else if (r.times.empty()) {
    // Free text is used only when no kind was recognised, so "не вирізай мої жарти про котів"
    // becomes a keep memory quoting the user.
    if (r.keep_wish && r.kinds.empty() && !r.keep_text.empty())
      remember(out, job, "keep", "Не вирізати: " + r.keep_text);
    // A kind restored in bulk is remembered only if the job has cuts of that kind, so restoring
    // pauses on a job without them leaves no memory.
    for (const auto& kind : r.kinds) {
      const std::string many(kind_words(kind).many);
      // The planner keeps every pause when a memory says "не вирізай"; other kinds it cannot spare that way.
      if (r.keep_wish && kind == "pause")
        remember(out, job, "keep", "Не вирізай паузи: користувач просить їх залишати.");
      else if (r.keep_wish)
        remember(out, job, "keep", "Користувач просить не вирізати " + many + ".");
      else if (r.restore && r.many && has_kind(job, kind))
        remember(out, job, "keep", "Користувач повертає вирізані " + many + ": залишати їх.");
    }
  }
  // A style memory from remember_text is added only when nothing else was remembered.
  if (out.memories.empty() && !r.remember_text.empty()) remember(out, job, "style", r.remember_text);
}

}  // namespace

// Restore runs first so its action precedes the strength, package and rerender actions; memories
// are collected last from the same request.
Interpretation interpret(std::string_view message, const JobContext& job) {
  const Request r = read_request(message);
  Interpretation out;
  // A keep wish acts now only when it names everything, a kind or a time, and then restores every
  // match, so "не вирізай паузи" brings back all cut pauses.
  const bool keep_now = r.keep_wish && (r.nothing || !r.kinds.empty() || !r.times.empty());
  if (r.restore || keep_now) resolve_restore(r, r.many || keep_now, job, out);
  if (r.strength == Strength::more) out.actions.push_back({ActionType::cut_more, {}});
  if (r.strength == Strength::less) out.actions.push_back({ActionType::cut_less, {}});
  // Asking both ways gives no action and only a conflict note; no strength memory follows either,
  // since collect_memories checks only more and less.
  if (r.strength == Strength::both) out.notes.push_back({Note::Kind::strength_conflict, "", 0});
  if (r.rewrite_package) out.actions.push_back({ActionType::rewrite_package, {}});
  // The user's extra words on the package travel as a note, because the rewrite action carries no
  // text.
  if (r.rewrite_package && !r.package_wish.empty())
    out.notes.push_back({Note::Kind::package_wish, "", 0, r.package_wish});
  if (r.rerender) out.actions.push_back({ActionType::rerender, {}});
  collect_memories(r, job, out);
  return out;
}

}  // namespace velmora::agent
