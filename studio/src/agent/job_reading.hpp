#pragma once

#include <string>

#include "job_context.hpp"

namespace velmora::agent {

// The editor's view of a job from its stored edit plan and result (JSON texts, empty when absent).
JobContext read_job_context(const std::string& edit_plan, const std::string& result, std::string project_id);

}  // namespace velmora::agent
