#pragma once

#include "job_context.hpp"

namespace velmora::agent {

// A finished job of about an hour with cuts of every kind, one of them already restored.
inline JobContext sample_job() {
  JobContext job;
  job.has_edit_plan = true;
  job.original_duration = 3800;
  job.final_duration = 3790;
  job.project_id = "p7";
  job.segments = {
      {"s1", 12.0, 14.5, "pause", false},  {"s2", 42.0, 42.6, "filler", false},
      {"s3", 83.0, 85.0, "pause", false},  {"s4", 100.0, 101.0, "event", true},
      {"s5", 130.0, 130.5, "filler", false}, {"s6", 3725.0, 3727.0, "pause", false},
  };
  return job;
}

}  // namespace velmora::agent
