/*
 * Gives action types the names the store keeps and prints actions, memories and notes readably for
 * test failures.
 */
#include "interpretation.hpp"

namespace velmora::agent {

std::string_view action_name(ActionType type) {
  switch (type) {
    case ActionType::restore_segments: return "restore_segments";
    case ActionType::cut_more: return "cut_more";
    case ActionType::cut_less: return "cut_less";
    case ActionType::rewrite_package: return "rewrite_package";
    case ActionType::rerender: return "rerender";
  }
  // Reached only for a value outside the five enumerators, since every listed case returns.
  return "unknown";
}

std::ostream& operator<<(std::ostream& out, const Action& action) {
  out << action_name(action.type);
  for (const auto& id : action.segment_ids) out << ' ' << id;
  return out;
}

std::ostream& operator<<(std::ostream& out, const Memory& memory) {
  return out << memory.kind << " [" << memory.project_id << "] " << memory.content;
}

std::ostream& operator<<(std::ostream& out, const Note& note) {
  // The note kind prints as its integer value, counted in declaration order from 0 for
  // no_edit_plan.
  return out << "note " << static_cast<int>(note.kind) << ' ' << note.segment_kind << " at " << note.time << ' '
             << note.text;
}

}  // namespace velmora::agent
