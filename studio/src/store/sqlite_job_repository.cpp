/*
 * Stores jobs in the SQLite jobs table and moves them through their statuses. create inserts a
 * batch. claim_next_queued takes the oldest queued row and moves it to the first status of its
 * queued action. Progress, outputs, duration, completion, failure and cancellation change a row
 * only while its status is in the active set, so a job already completed, failed or cancelled
 * stays as it is and the caller gets false. requeue returns a job to the queue from statuses the
 * caller lists, and requeue_interrupted requeues every job left in a running status.
 */
#include "store/sqlite_job_repository.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_status.h"
#include "store/clock.h"

namespace velmora::store {

namespace {

// The columns read_job reads, in its order. The plan, result, package and transcript are the large
// texts only a single job's record carries; the job list, which dashboards poll, reads them as ''.
constexpr const char* kLeadColumns =
    "id, user_id, project_id, title, source_filename, source_name, status, stage, message,"
    " progress, error, duration_sec, final_duration_sec, output_target, template_id, prompt,"
    " thumb_style, style_image, ";
constexpr const char* kTailColumns = ", restored_segment_ids, queued_action, created_at, updated_at";
// Both column lists hold 26 columns: 18 lead columns, four large texts at positions 18 to 21, then
// four tail columns, which matches the indexes read_job uses.
const std::string kColumns =
    std::string(kLeadColumns) + "edit_plan, result, metadata, transcript_final" + kTailColumns;
// Four empty literals stand in for the large texts, so the column count and positions match
// kColumns and read_job works on either list.
const std::string kSummaryColumns = std::string(kLeadColumns) + "'', '', '', ''" + kTailColumns;

// Status sets as SQL lists, spelled from the shared status words so the store cannot drift from them.
std::string sql_list(const std::vector<std::string_view>& statuses) {
  // The status words are pasted into the SQL as quoted literals, not bound. For example, the two
  // words a and b give ('a', 'b').
  std::string list;
  for (const auto status : statuses) {
    list += (list.empty() ? "('" : ", '") + std::string(status) + "'";
  }
  return list + ")";
}

// Used only by requeue_interrupted, to find jobs that were mid-run.
const std::string kRunningList =
    sql_list({jobs::kRunningStatuses.begin(), jobs::kRunningStatuses.end()});
// The running statuses plus uploaded and queued. update_progress, write_outputs, set_duration,
// complete, fail and cancel all limit their changes to rows in this set.
const std::string kActiveList = [] {
  std::vector<std::string_view> active = {jobs::kUploaded, jobs::kQueued};
  active.insert(active.end(), jobs::kRunningStatuses.begin(), jobs::kRunningStatuses.end());
  return sql_list(active);
}();

// Each index here is a position in kColumns or kSummaryColumns, so adding a column to those lists
// means shifting every later index. project_id, duration_sec and final_duration_sec are read as
// optionals because they can be NULL.
JobRecord read_job(const Statement& row) {
  JobRecord job;
  job.id = row.text(0);
  job.user_id = row.int64(1);
  job.project_id = row.optional_int64(2);
  job.title = row.text(3);
  job.source_filename = row.text(4);
  job.source_name = row.text(5);
  job.status = row.text(6);
  job.stage = row.text(7);
  job.message = row.text(8);
  job.progress = row.real(9);
  job.error = row.text(10);
  job.duration_sec = row.optional_real(11);
  job.final_duration_sec = row.optional_real(12);
  job.output_target = row.text(13);
  job.template_id = row.text(14);
  job.prompt = row.text(15);
  job.thumb_style = row.text(16);
  job.style_image = row.text(17);
  job.edit_plan = row.text(18);
  job.result = row.text(19);
  job.metadata = row.text(20);
  job.transcript_final = row.text(21);
  job.restored_segment_ids = row.text(22);
  job.queued_action = row.text(23);
  job.created_at = row.text(24);
  job.updated_at = row.text(25);
  return job;
}

// Gives the status a claimed job starts in. A rerender starts at planning edits, a metadata
// regeneration starts at generating metadata, and any other action, including the process action
// that create fills in, starts at analyzing media.
std::string_view first_status_of(std::string_view action) {
  if (action == jobs::kActionRerender) return jobs::kPlanningEdits;
  if (action == jobs::kActionRegenerateMetadata) return jobs::kGeneratingMetadata;
  return jobs::kAnalyzingMedia;
}

}  // namespace

// All inserts run in one Transaction, so if any insert throws, the whole batch is rolled back.
// Columns left out of the INSERT, such as stage, progress and the large outputs, take the table
// defaults. The returned copies carry the defaulted queued_action and the timestamps that were
// written.
std::vector<JobRecord> SqliteJobRepository::create(std::vector<JobRecord> jobs) {
  Transaction tx(db_);
  for (auto& job : jobs) {
    Statement insert(db_,
                     "INSERT INTO jobs (id, user_id, project_id, title, source_filename,"
                     " source_name, status, message, output_target, template_id, prompt,"
                     " thumb_style, style_image, queued_action, created_at, updated_at)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (job.queued_action.empty()) job.queued_action = std::string(jobs::kActionProcess);
    // created_at and updated_at get the same value, so a new job shows no later update.
    job.created_at = job.updated_at = now_iso8601();
    insert.bind(1, job.id).bind(2, job.user_id).bind(3, job.project_id).bind(4, job.title);
    insert.bind(5, job.source_filename).bind(6, job.source_name).bind(7, job.status);
    insert.bind(8, job.message).bind(9, job.output_target).bind(10, job.template_id);
    insert.bind(11, job.prompt).bind(12, job.thumb_style).bind(13, job.style_image);
    insert.bind(14, job.queued_action).bind(15, job.created_at).bind(16, job.updated_at).run();
  }
  tx.commit();
  return jobs;
}

// "?2 IS NULL" makes the project filter optional: with no project_id, every job of the user is
// listed. Jobs are listed newest first by rowid, and their large text fields come back empty.
std::vector<JobRecord> SqliteJobRepository::list(int64_t user_id,
                                                 std::optional<int64_t> project_id) {
  auto lock = db_.lock();
  Statement select(db_, std::string("SELECT ") + kSummaryColumns +
                            " FROM jobs WHERE user_id = ?1 AND (?2 IS NULL OR project_id = ?2)"
                            " ORDER BY rowid DESC");
  select.bind(1, user_id).bind(2, project_id);
  std::vector<JobRecord> jobs;
  while (select.step()) jobs.push_back(read_job(select));
  return jobs;
}

// No owner check is made here; find_owned adds one on top of this.
std::optional<JobRecord> SqliteJobRepository::find(const std::string& id) {
  auto lock = db_.lock();
  Statement select(db_, std::string("SELECT ") + kColumns + " FROM jobs WHERE id = ?");
  select.bind(1, id);
  if (!select.step()) return std::nullopt;
  return read_job(select);
}

std::optional<JobRecord> SqliteJobRepository::find_owned(int64_t user_id, const std::string& id) {
  auto job = find(id);
  // A job owned by someone else gives the same nullopt as a missing job, so the caller cannot tell
  // the two apart.
  if (!job || job->user_id != user_id) return std::nullopt;
  return job;
}

// The owner check is part of the WHERE clause, and only the result column is read, not the whole
// record.
std::optional<std::string> SqliteJobRepository::owned_result(int64_t user_id,
                                                          const std::string& id) {
  auto lock = db_.lock();
  Statement select(db_, "SELECT result FROM jobs WHERE id = ? AND user_id = ?");
  select.bind(1, id).bind(2, user_id);
  if (!select.step()) return std::nullopt;
  return select.text(0);
}

bool SqliteJobRepository::remove(const std::string& id) {
  auto lock = db_.lock();
  Statement remove(db_, "DELETE FROM jobs WHERE id = ?");
  remove.bind(1, id).run();
  // changes() is read while the lock is still held, so no other statement can change the count in
  // between.
  return db_.changes() > 0;
}

// The select and the update run in one Transaction, so two workers on this Database cannot claim
// the same row. The oldest queued job is chosen by rowid. Stage is set to the same value as
// status. The returned record has the new status and stage, but its updated_at is still the value
// read before the update.
std::optional<JobRecord> SqliteJobRepository::claim_next_queued() {
  Transaction tx(db_);
  Statement select(db_, std::string("SELECT ") + kColumns +
                            " FROM jobs WHERE status = 'queued' ORDER BY rowid LIMIT 1");
  if (!select.step()) return std::nullopt;
  JobRecord job = read_job(select);
  job.status = std::string(first_status_of(job.queued_action));
  job.stage = job.status;
  Statement update(db_,
                   "UPDATE jobs SET status = ?, stage = ?, updated_at = ? WHERE id = ?");
  update.bind(1, job.status).bind(2, job.stage).bind(3, now_iso8601()).bind(4, job.id).run();
  tx.commit();
  return job;
}

bool SqliteJobRepository::update_progress(const std::string& id, const JobProgress& progress) {
  auto lock = db_.lock();
  Statement update(db_, std::string("UPDATE jobs SET status = ?, stage = ?, message = ?,"
                                    " progress = ?, updated_at = ? WHERE id = ? AND status IN ") +
                            kActiveList);
  update.bind(1, progress.status).bind(2, progress.stage).bind(3, progress.message);
  // Progress is clamped before it is stored; for example, 130.5 becomes 100 and -3 becomes 0.
  // false means the id is unknown or the job is no longer active.
  update.bind(4, std::clamp(progress.progress, 0.0, 100.0)).bind(5, now_iso8601()).bind(6, id);
  update.run();
  return db_.changes() > 0;
}

// The liveness check and the writes share one Transaction, so a job cannot leave the active set
// partway through. Each output that is present gets its own UPDATE. An absent output leaves its
// column as it is. Column names come only from the fixed literals below.
bool SqliteJobRepository::write_outputs(const std::string& id, const JobOutputs& outputs) {
  Transaction tx(db_);
  Statement alive(db_, std::string("SELECT 1 FROM jobs WHERE id = ? AND status IN ") + kActiveList);
  alive.bind(1, id);
  // A job that is not active gets no writes and returns false.
  if (!alive.step()) return false;
  const auto write = [&](const char* column, const std::optional<std::string>& value) {
    if (!value) return;
    Statement update(db_, std::string("UPDATE jobs SET ") + column + " = ? WHERE id = ?");
    update.bind(1, *value).bind(2, id).run();
  };
  write("edit_plan", outputs.edit_plan);
  write("result", outputs.result);
  write("metadata", outputs.metadata);
  write("transcript_final", outputs.transcript_final);
  if (outputs.final_duration_sec) {
    Statement update(db_, "UPDATE jobs SET final_duration_sec = ? WHERE id = ?");
    update.bind(1, *outputs.final_duration_sec).bind(2, id).run();
  }
  tx.commit();
  return true;
}

// The duration and the usage row are written in one Transaction. Usage is keyed by job_id, so a
// second call for the same job replaces the seconds instead of adding to them, and keeps the month
// of the first insert. An inactive or unknown job returns false and no usage row is written.
bool SqliteJobRepository::set_duration(const std::string& id, double seconds) {
  Transaction tx(db_);
  Statement update(db_, std::string("UPDATE jobs SET duration_sec = ? WHERE id = ? AND status IN ") +
                            kActiveList);
  update.bind(1, seconds).bind(2, id).run();
  if (db_.changes() == 0) return false;
  Statement usage(db_,
                  "INSERT INTO usage (job_id, user_id, month, seconds)"
                  " SELECT id, user_id, ?, ? FROM jobs WHERE id = ?"
                  " ON CONFLICT(job_id) DO UPDATE SET seconds = excluded.seconds");
  // The INSERT ... SELECT takes user_id from the job row itself, so usage is charged to the job's
  // owner.
  usage.bind(1, current_month()).bind(2, seconds).bind(3, id).run();
  tx.commit();
  return true;
}

bool SqliteJobRepository::complete(const std::string& id, const std::string& message) {
  auto lock = db_.lock();
  // Completing forces progress to 100 and clears any earlier error.
  Statement update(db_, std::string("UPDATE jobs SET status = 'completed', stage = 'completed',"
                                    " message = ?, progress = 100, error = '', updated_at = ?"
                                    " WHERE id = ? AND status IN ") +
                            kActiveList);
  update.bind(1, message).bind(2, now_iso8601()).bind(3, id).run();
  return db_.changes() > 0;
}

bool SqliteJobRepository::fail(const std::string& id, const std::string& error) {
  auto lock = db_.lock();
  // Failing keeps the stage and progress that were last reported.
  Statement update(db_, std::string("UPDATE jobs SET status = 'failed', error = ?, updated_at = ?"
                                    " WHERE id = ? AND status IN ") +
                            kActiveList);
  update.bind(1, error).bind(2, now_iso8601()).bind(3, id).run();
  return db_.changes() > 0;
}

bool SqliteJobRepository::cancel(const std::string& id, const std::string& message) {
  auto lock = db_.lock();
  // The cancellation message is stored in the error column.
  Statement update(db_, std::string("UPDATE jobs SET status = 'cancelled', error = ?,"
                                    " updated_at = ? WHERE id = ? AND status IN ") +
                            kActiveList);
  update.bind(1, message).bind(2, now_iso8601()).bind(3, id).run();
  return db_.changes() > 0;
}

// Reads the current status. An unknown id returns not_found, and a status missing from
// allowed_from returns not_allowed. Otherwise the job is reset to queued with an empty stage,
// message and error, progress 0 and the new action. The active-set guard is not used here;
// allowed_from alone decides.
RequeueOutcome SqliteJobRepository::requeue(const std::string& id, const std::string& action,
                                            const std::vector<std::string>& allowed_from,
                                            const std::optional<std::string>& restored_segment_ids,
                                            const std::optional<std::string>& edit_plan) {
  Transaction tx(db_);
  Statement current(db_, "SELECT status FROM jobs WHERE id = ?");
  current.bind(1, id);
  if (!current.step()) return RequeueOutcome::not_found;
  if (std::find(allowed_from.begin(), allowed_from.end(), current.text(0)) == allowed_from.end()) {
    return RequeueOutcome::not_allowed;
  }
  Statement update(db_,
                   "UPDATE jobs SET status = 'queued', stage = '', message = '', progress = 0,"
                   " error = '', queued_action = ?, updated_at = ?,"
                   " restored_segment_ids = COALESCE(?, restored_segment_ids),"
                   " edit_plan = COALESCE(?, edit_plan) WHERE id = ?");
  update.bind(1, action).bind(2, now_iso8601());
  // Both branches of the ternary return Statement&, so it only chooses which bind overload to
  // call.
  restored_segment_ids ? update.bind(3, *restored_segment_ids) : update.bind(3, std::nullopt);
  edit_plan ? update.bind(4, *edit_plan) : update.bind(4, std::nullopt);
  update.bind(5, id).run();
  tx.commit();
  return RequeueOutcome::queued;
}

// Moves every job in a running status back to queued and clears its stage. Progress, message and
// queued_action are kept, so claim_next_queued restarts each job at the first status of the same
// action. Returns how many jobs were requeued.
int SqliteJobRepository::requeue_interrupted() {
  auto lock = db_.lock();
  Statement update(db_, "UPDATE jobs SET status = 'queued', stage = '', updated_at = ? WHERE status IN " +
                            kRunningList);
  update.bind(1, now_iso8601()).run();
  return db_.changes();
}

}  // namespace velmora::store
