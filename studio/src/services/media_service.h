#pragma once

#include <filesystem>
#include <string>

#include "jobs/job_files.h"
#include "store/job_repository.h"
#include "store/user_repository.h"

namespace velmora::services {

struct MediaFile {
  std::filesystem::path path;
  std::string content_type;
};

class MediaService {
 public:
  MediaService(store::JobRepository& jobs, jobs::JobFiles files)
      : jobs_(jobs), files_(std::move(files)) {}

  // Only names the job has: the fixed outputs that exist and the images its result lists.
  MediaFile resolve(const store::User& user, const std::string& job_id, const std::string& name);

 private:
  store::JobRepository& jobs_;
  jobs::JobFiles files_;
};

}  // namespace velmora::services
