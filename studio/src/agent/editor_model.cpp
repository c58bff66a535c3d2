/*
 * Implements the local editor model by handing the message and job straight to the rule-based
 * interpret function.
 */
#include "editor_model.hpp"

#include "interpreter.hpp"

namespace velmora::agent {

Interpretation LocalEditorModel::interpret(std::string_view message, const JobContext& job) const {
  return agent::interpret(message, job);
}

}  // namespace velmora::agent
