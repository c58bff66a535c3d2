#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::jobs {

// Where a job's files live: <data>/jobs/<job id>/.
class JobFiles {
 public:
  explicit JobFiles(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

  std::filesystem::path jobs_root() const { return data_dir_ / "jobs"; }
  std::filesystem::path job_dir(const std::string& job_id) const { return jobs_root() / job_id; }
  // Uploads are written here first and moved into a job folder when complete.
  std::filesystem::path staging_dir() const { return data_dir_ / "uploads"; }

  // Media names every job may have, served when the file exists.
  static const std::vector<std::string>& fixed_media_names();
  // A relative name without empty, "." or ".." parts; anything else never names a job file.
  static bool is_plain_relative_name(const std::string& name);
  static std::string content_type_for(const std::string& name);

 private:
  std::filesystem::path data_dir_;
};

// Extension of an uploaded file name, lower-cased, letters and digits only; "bin" when none.
std::string safe_extension(const std::string& filename);

}  // namespace velmora::jobs
