/*
 * Classifies status words. Running means one of the eight pipeline stages, and active adds
 * uploaded and queued. Completed, failed and cancelled are therefore neither.
 */
#include "jobs/job_status.h"

#include <algorithm>

namespace velmora::jobs {

bool is_running(std::string_view status) {
  return std::find(kRunningStatuses.begin(), kRunningStatuses.end(), status) !=
         kRunningStatuses.end();
}

bool is_active(std::string_view status) {
  return status == kUploaded || status == kQueued || is_running(status);
}

}  // namespace velmora::jobs
