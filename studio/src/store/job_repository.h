#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::store {

// JSON columns are kept as text; empty text means absent.
struct JobRecord {
  std::string id;
  int64_t user_id = 0;
  std::optional<int64_t> project_id;
  std::string title;
  std::string source_filename;
  std::string source_name;
  std::string status;
  std::string stage;
  std::string message;
  double progress = 0;
  std::string error;
  std::optional<double> duration_sec;
  std::optional<double> final_duration_sec;
  std::string output_target;
  std::string template_id;
  std::string prompt;
  std::string thumb_style;
  std::string style_image;
  std::string edit_plan;
  std::string result;
  std::string metadata;
  std::string transcript_final;
  std::string restored_segment_ids = "[]";
  std::string queued_action;
  std::string created_at;
  std::string updated_at;
};

struct JobProgress {
  std::string status;
  std::string stage;
  std::string message;
  double progress = 0;
};

// Pipeline outputs; fields left empty are not written.
struct JobOutputs {
  std::optional<std::string> edit_plan;
  std::optional<std::string> result;
  std::optional<std::string> metadata;
  std::optional<std::string> transcript_final;
  std::optional<double> final_duration_sec;
};

enum class RequeueOutcome { queued, not_found, not_allowed };

// The store of jobs. Writes from workers name the job and succeed only while it is still
// active, so a cancelled or removed job is never brought back by a late write.
class JobRepository {
 public:
  virtual ~JobRepository() = default;

  // Answers the records as stored, creation time included.
  virtual std::vector<JobRecord> create(std::vector<JobRecord> jobs) = 0;
  // Newest first, as summaries: edit_plan, result, metadata and transcript_final are left empty.
  virtual std::vector<JobRecord> list(int64_t user_id, std::optional<int64_t> project_id) = 0;
  virtual std::optional<JobRecord> find(const std::string& id) = 0;
  virtual std::optional<JobRecord> find_owned(int64_t user_id, const std::string& id) = 0;
  // Only the result of the user's job: serving its files needs no more than the names it lists.
  virtual std::optional<std::string> owned_result(int64_t user_id, const std::string& id) = 0;
  virtual bool remove(const std::string& id) = 0;

  // Takes the oldest queued job and moves it to the first status of its queued action.
  virtual std::optional<JobRecord> claim_next_queued() = 0;
  virtual bool update_progress(const std::string& id, const JobProgress& progress) = 0;
  virtual bool write_outputs(const std::string& id, const JobOutputs& outputs) = 0;
  // Records the source length and counts it against the owner's month.
  virtual bool set_duration(const std::string& id, double seconds) = 0;
  virtual bool complete(const std::string& id, const std::string& message) = 0;
  virtual bool fail(const std::string& id, const std::string& error) = 0;
  // Active → "cancelled"; answers whether the job was active.
  virtual bool cancel(const std::string& id, const std::string& message) = 0;
  // Puts a finished job back in the queue for the action; allowed_from lists the statuses
  // it may be in.
  virtual RequeueOutcome requeue(const std::string& id, const std::string& action,
                                 const std::vector<std::string>& allowed_from,
                                 const std::optional<std::string>& restored_segment_ids,
                                 const std::optional<std::string>& edit_plan) = 0;
  // At start: jobs left in a running status by a stopped engine wait again.
  virtual int requeue_interrupted() = 0;
};

}  // namespace velmora::store
