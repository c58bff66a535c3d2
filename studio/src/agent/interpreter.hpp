#pragma once

#include <string_view>

#include "interpretation.hpp"
#include "job_context.hpp"

namespace velmora::agent {

// The editor without a language model: plain Ukrainian and English requests for the actions it offers.
Interpretation interpret(std::string_view message, const JobContext& job);

}  // namespace velmora::agent
