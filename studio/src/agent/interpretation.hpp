#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::agent {

enum class ActionType { restore_segments, cut_more, cut_less, rewrite_package, rerender };

// The name the chat shows for an action and the store keeps in a message's actions.
std::string_view action_name(ActionType type);

struct Action {
  ActionType type;
  std::vector<std::string> segment_ids;  // only for restore_segments, in timeline order
  bool operator==(const Action&) const = default;
};

// A style memory: kind is cut_strength, keep or style; project_id empty means it applies everywhere.
struct Memory {
  std::string kind;
  std::string content;
  std::string project_id;
  bool operator==(const Memory&) const = default;
};

// Something the editor understood but could not turn into an action; the reply explains it.
struct Note {
  enum class Kind {
    no_edit_plan,       // nothing to restore: the job has no cuts
    no_cut_at_time,     // no cut of the named kind near `time`
    already_restored,   // the cut at `time` is back already
    none_of_kind,       // no cut of `segment_kind` at all
    all_restored,       // every cut of `segment_kind` is back already
    need_target,        // a restore without a time or kind to pick a cut by
    strength_conflict,  // asked to cut both more and less
    package_wish,       // words on how to write the package, which its author is not given
  };
  Note(Kind kind, std::string segment_kind = "", double time = 0, std::string text = "")
      : kind(kind), segment_kind(std::move(segment_kind)), time(time), text(std::move(text)) {}

  Kind kind;
  std::string segment_kind;  // empty: any kind
  double time = 0;
  std::string text;  // the user's own words, for package_wish
  bool operator==(const Note&) const = default;
};

// Readable failures in tests.
std::ostream& operator<<(std::ostream& out, const Action& action);
std::ostream& operator<<(std::ostream& out, const Memory& memory);
std::ostream& operator<<(std::ostream& out, const Note& note);

struct Interpretation {
  std::vector<Action> actions;
  std::vector<Memory> memories;
  std::vector<Note> notes;
};

}  // namespace velmora::agent
