#pragma once

#include <string>

namespace velmora::jobs {

// What the job service tells the workers; called after the store has been updated.
class JobEvents {
 public:
  virtual ~JobEvents() = default;
  // A job was created or put back in the queue.
  virtual void job_queued(const std::string& job_id) = 0;
  // The job was cancelled or removed while it may be running: stop its work at once.
  virtual void cancel_requested(const std::string& job_id) = 0;
};

}  // namespace velmora::jobs
