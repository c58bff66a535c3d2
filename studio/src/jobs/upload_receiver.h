#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::jobs {

// A file being received under a temporary name; removed unless its new owner keeps it.
class StagedFile {
 public:
  StagedFile(std::filesystem::path path, std::string original_name);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool open();
  bool write(const char* data, std::size_t size);
  bool close();
  // Moves the complete file to its final name; afterwards nothing is removed.
  bool commit_to(const std::filesystem::path& target);
  bool copy_to(const std::filesystem::path& target) const;

  const std::string& original_name() const { return original_name_; }
  uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string original_name_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  bool kept_ = false;
};

struct UploadLimits {
  std::size_t max_files = 20;
  std::size_t max_field_bytes = 64 * 1024;
  uint64_t max_style_image_bytes = 20 * 1024 * 1024;
};

// Takes the parts of a multipart job upload as they stream in: files to disk, fields to memory.
class UploadReceiver {
 public:
  UploadReceiver(std::filesystem::path staging_dir, UploadLimits limits);

  bool begin_part(const std::string& name, const std::string& filename);
  bool receive(const char* data, std::size_t size);
  // Closes the last file; false when it could not be completed.
  bool finish();

  // Set when a call answered false: an HTTP status and a Ukrainian detail.
  int error_status() const { return error_status_; }
  const std::string& error() const { return error_; }

  std::vector<std::unique_ptr<StagedFile>>& files() { return files_; }
  std::unique_ptr<StagedFile>& style_image() { return style_image_; }
  std::string field(const std::string& name) const;

 private:
  bool refuse(int status, std::string detail);
  bool start_file(std::unique_ptr<StagedFile>& slot, const std::string& filename);
  bool close_current();

  std::filesystem::path staging_dir_;
  UploadLimits limits_;
  std::vector<std::unique_ptr<StagedFile>> files_;
  std::unique_ptr<StagedFile> style_image_;
  std::map<std::string, std::string> fields_;
  StagedFile* current_file_ = nullptr;
  std::string* current_field_ = nullptr;
  int error_status_ = 0;
  std::string error_;
};

}  // namespace velmora::jobs
