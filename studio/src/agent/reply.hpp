#pragma once

#include <string>
#include <vector>

#include "interpretation.hpp"
#include "job_context.hpp"

namespace velmora::agent {

// What applying an interpretation came to: the actions that took effect, or why none could.
struct Outcome {
  std::vector<ActionType> applied;
  std::string refusal;  // Ukrainian reason the actions were not applied; empty when they were
  std::vector<std::string> remarks;  // Ukrainian sentences on what was applied only in part
};

// The editor's answer in Ukrainian: what it did, what it could not do and why, what it remembered.
std::string compose_reply(const Interpretation& interpretation, const JobContext& job, const Outcome& outcome);

}  // namespace velmora::agent
