/*
 * Validates job requests from users, stores new jobs with their uploaded files, and moves existing
 * jobs between states through the job store. Every per-job action first goes through get, so a job
 * of another user looks the same as a missing one. After a job is queued or cancelled in the
 * store, the registered JobEvents listener, if any, is told so worker threads pick it up or stop
 * it. settings_for works the other way, gathering from a stored job everything a worker needs to
 * run it.
 */
#include "services/job_service.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <set>
#include <system_error>

#include "auth/session_token.h"
#include "jobs/job_status.h"
#include "services/api_error.h"

namespace velmora::services {

namespace {

constexpr std::size_t kJobIdBytes = 6;
constexpr std::size_t kMaxRestoredIds = 10000;

const std::string kNotFound = "Обробку не знайдено";

// Only positive whole numbers with no trailing text are ids; "0", "-3" and "5x" give nullopt.
std::optional<int64_t> parse_id(const std::string& text) {
  int64_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || value <= 0) return std::nullopt;
  return value;
}

// Drops any folder part and the last extension: "clips\talk.final.mp4" gives "talk.final", while a
// name starting with its only dot, as in ".mp4", is kept whole.
std::string title_from(const std::string& filename) {
  const auto slash = filename.find_last_of("/\\");
  std::string base = slash == std::string::npos ? filename : filename.substr(slash + 1);
  const auto dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

// Errors are ignored so cleanup after a failed upload removes as much as it can and never throws
// over the first error.
void remove_dirs(const std::vector<std::filesystem::path>& dirs) {
  for (const auto& dir : dirs) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

}  // namespace

void JobService::check_quota(const store::User& user) {
  const Usage usage = accounts_.usage(user);
  // A limit of zero or less blocks every upload; otherwise only being at or over the limit blocks,
  // since the length of each new recording is checked later when a worker admits the job.
  if (usage.minutes_limit <= 0 || usage.minutes_used >= static_cast<double>(usage.minutes_limit)) {
    throw ApiError(403, "Ліміт хвилин на цей місяць вичерпано (" +
                            std::to_string(usage.minutes_limit) +
                            " хв). Зверніться до адміністратора.");
  }
}

std::optional<int64_t> JobService::owned_project(const store::User& user,
                                                 const std::string& project_id) {
  // No project id means the job belongs to no project; a given id must parse and belong to this
  // user.
  if (project_id.empty()) return std::nullopt;
  auto id = parse_id(project_id);
  if (!id || !projects_.find(user.id, *id)) throw ApiError(400, "Проєкт не знайдено");
  return id;
}

std::vector<store::JobRecord> JobService::create(const store::User& user,
                                                 jobs::UploadReceiver& upload) {
  // All request checks run before any folder is created, so a refused request leaves nothing on
  // disk.
  if (upload.files().empty()) throw ApiError(400, "Додайте хоча б один файл");
  const std::string template_id = upload.field("template_id");
  if (!jobs::find_template(template_id)) throw ApiError(400, "Невідомий шаблон обробки");
  const std::string target = upload.field("output_target");
  if (!jobs::is_output_target(target)) throw ApiError(400, "Невідома платформа публікації");
  const auto project_id = owned_project(user, upload.field("project_id"));
  check_quota(user);

  std::vector<store::JobRecord> created;
  std::vector<std::filesystem::path> dirs;
  try {
    for (auto& file : upload.files()) {
      store::JobRecord job;
      job.id = auth::random_hex(kJobIdBytes);
      job.user_id = user.id;
      job.project_id = project_id;
      job.title = title_from(file->original_name());
      job.source_filename = file->original_name();
      // The file is stored under a fixed name with only its extension taken from the upload; the
      // original name is kept separately as source_filename.
      job.source_name = "source." + jobs::safe_extension(file->original_name());
      job.status = std::string(jobs::kQueued);
      job.message = "Очікує на обробку";
      job.output_target = target;
      job.template_id = template_id;
      job.prompt = upload.field("prompt");
      job.thumb_style = upload.field("thumb_style");
      job.queued_action = std::string(jobs::kActionProcess);
      const auto dir = files_.job_dir(job.id);
      std::filesystem::create_directories(dir);
      dirs.push_back(dir);
      if (!file->commit_to(dir / job.source_name)) {
        throw ApiError(500, "Не вдалося зберегти файл «" + file->original_name() + "»");
      }
      // The one style image is copied into each job's folder, while each source file is committed
      // to its own job only.
      if (auto& style = upload.style_image()) {
        job.style_image = "style." + jobs::safe_extension(style->original_name());
        if (!style->copy_to(dir / job.style_image)) {
          throw ApiError(500, "Не вдалося зберегти зображення стилю");
        }
      }
      created.push_back(std::move(job));
    }
    // The store returns the records it saved, which replace the drafts.
    created = jobs_.create(std::move(created));
  } catch (...) {
    remove_dirs(dirs);
    throw;
  }
  // Workers are notified only after the jobs are stored.
  for (const auto& job : created) notify_queued(job.id);
  return created;
}

std::vector<store::JobRecord> JobService::list(const store::User& user,
                                               const std::string& project_id) {
  std::optional<int64_t> project;
  if (!project_id.empty()) {
    // Unlike create, a malformed project id here is refused outright; a well-formed one is not
    // checked for ownership, only passed to the store with the user id.
    project = parse_id(project_id);
    if (!project) throw ApiError(400, "Некоректний ідентифікатор проєкту");
  }
  return jobs_.list(user.id, project);
}

store::JobRecord JobService::get(const store::User& user, const std::string& job_id) {
  auto job = jobs_.find_owned(user.id, job_id);
  if (!job) throw ApiError(404, kNotFound);
  return *job;
}

void JobService::cancel(const store::User& user, const std::string& job_id) {
  get(user, job_id);
  // A false return means the job is no longer in a state that can be cancelled.
  if (!jobs_.cancel(job_id, "Скасовано користувачем")) {
    throw ApiError(409, "Обробку вже завершено — скасовувати нічого");
  }
  notify_cancel(job_id);
}

void JobService::queue_again(const store::JobRecord& job, std::string_view action,
                             const std::vector<std::string>& allowed_from,
                             const std::string& refusal, const std::optional<std::string>& restored,
                             const std::optional<std::string>& edit_plan) {
  // The status check against allowed_from happens in the store, not here.
  switch (jobs_.requeue(job.id, std::string(action), allowed_from, restored, edit_plan)) {
    case store::RequeueOutcome::not_found:
      throw ApiError(404, kNotFound);
    case store::RequeueOutcome::not_allowed:
      throw ApiError(409, refusal);
    case store::RequeueOutcome::queued:
      notify_queued(job.id);
      return;
  }
}

void JobService::retry(const store::User& user, const std::string& job_id) {
  queue_again(get(user, job_id), jobs::kActionProcess,
              {std::string(jobs::kFailed), std::string(jobs::kCancelled)},
              "Повторити можна лише обробку, що завершилася помилкою або була скасована");
}

void JobService::remove(const store::User& user, const std::string& job_id) {
  get(user, job_id);
  // An active job is cancelled first and the listener told, so a worker running it is signalled to
  // stop.
  if (jobs_.cancel(job_id, "Видалено")) notify_cancel(job_id);
  jobs_.remove(job_id);
  std::error_code error;
  std::filesystem::remove_all(files_.job_dir(job_id), error);
  // A failure to delete the files only logs a warning; the job row is already gone.
  if (error) {
    std::cerr << "warning: job " << job_id << " removed but its files stay: " << error.message()
              << "\n";
  }
}

void JobService::rerender(const store::User& user, const std::string& job_id,
                          const nlohmann::json& restored_segment_ids) {
  // The size cap bounds the per-id search through the plan's segments below.
  if (!restored_segment_ids.is_array() || restored_segment_ids.size() > kMaxRestoredIds) {
    throw ApiError(400, "Поле restored_segment_ids має бути списком ідентифікаторів фрагментів");
  }
  const store::JobRecord job = get(user, job_id);
  if (jobs::is_active(job.status)) throw ApiError(409, "Обробка ще триває — дочекайтеся завершення");
  // Parsing without exceptions turns bad JSON into a discarded value, which is refused together
  // with an empty or segment-less plan.
  auto plan = nlohmann::json::parse(job.edit_plan, nullptr, false);
  if (job.edit_plan.empty() || plan.is_discarded() || !plan.contains("segments") ||
      !plan["segments"].is_array()) {
    throw ApiError(409, "Для цієї обробки ще немає плану монтажу");
  }
  for (const auto& id : restored_segment_ids) {
    // Ids are compared as JSON values, so 3 and "3" do not match each other.
    const bool known = std::any_of(plan["segments"].begin(), plan["segments"].end(),
                                   [&](const nlohmann::json& s) { return s.value("id", nlohmann::json()) == id; });
    if (!known) throw ApiError(400, "Невідомий фрагмент плану монтажу: " + id.dump());
  }
  // Every segment's restored flag is rewritten, so a segment restored in an earlier rerender and
  // not listed now goes back to false.
  for (auto& segment : plan["segments"]) {
    const auto id = segment.value("id", nlohmann::json());
    segment["restored"] = std::find(restored_segment_ids.begin(), restored_segment_ids.end(), id) !=
                          restored_segment_ids.end();
  }
  // Both the id list and the updated plan are stored with the requeue.
  queue_again(job, jobs::kActionRerender, {std::string(jobs::kCompleted)},
              "Перерендер можливий лише для завершеної обробки", restored_segment_ids.dump(),
              plan.dump());
}

void JobService::regenerate_metadata(const store::User& user, const std::string& job_id) {
  queue_again(get(user, job_id), jobs::kActionRegenerateMetadata, {std::string(jobs::kCompleted)},
              "Оновити publishing package можна лише для завершеної обробки");
}

JobSettings JobService::settings_for(const store::JobRecord& job) {
  JobSettings settings;
  settings.job = job;
  // A template id that is no longer known falls back to the first built-in template.
  settings.template_ = jobs::find_template(job.template_id).value_or(jobs::builtin_templates().front());
  for (auto& memory : memories_.list(job.user_id)) {
    // Memories without a project apply to every job; project memories apply only to jobs of that
    // project.
    if (!memory.project_id || memory.project_id == job.project_id) {
      settings.memories.push_back(std::move(memory));
    }
  }
  auto restored = nlohmann::json::parse(job.restored_segment_ids, nullptr, false);
  // A stored value that is not a JSON array is ignored, leaving the list at its default.
  if (restored.is_array()) settings.restored_segment_ids = restored;
  settings.dir = files_.job_dir(job.id);
  settings.source = settings.dir / job.source_name;
  if (!job.style_image.empty()) settings.style_image = settings.dir / job.style_image;
  return settings;
}

void JobService::notify_queued(const std::string& job_id) {
  // The listener pointer is read atomically because the worker pool sets and clears it from
  // another thread; with none set, the call does nothing.
  if (auto* events = events_.load()) events->job_queued(job_id);
}

void JobService::notify_cancel(const std::string& job_id) {
  if (auto* events = events_.load()) events->cancel_requested(job_id);
}

}  // namespace velmora::services
