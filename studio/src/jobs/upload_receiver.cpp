/*
 * Streams a multipart job upload into staged files and in-memory fields. The caller calls
 * begin_part for each part, receive for its chunks, and finish at the end. Only one file or field
 * is current at a time, and starting a part closes the previous file. The first refusal records a
 * status and detail, after which every call returns false so the caller can stop and report. Each
 * StagedFile owns its temporary file and deletes it on destruction unless commit_to moved it.
 */
#include "jobs/upload_receiver.h"

#include <set>
#include <system_error>

#include "auth/session_token.h"

namespace velmora::jobs {

namespace {
// Only these text field names are accepted; any other non-file part is refused with 400.
const std::set<std::string>& field_names() {
  static const std::set<std::string> names = {"template_id", "prompt", "output_target",
                                              "project_id", "thumb_style"};
  return names;
}
}  // namespace

StagedFile::StagedFile(std::filesystem::path path, std::string original_name)
    : path_(std::move(path)), original_name_(std::move(original_name)) {}

StagedFile::~StagedFile() {
  // A destructor cannot report failures, so close and remove errors are ignored here.
  if (file_) std::fclose(file_);
  if (!kept_) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

bool StagedFile::open() {
  // The "x" flag makes opening fail if the path already exists, so a name collision never
  // overwrites another file.
  file_ = std::fopen(path_.c_str(), "wbx");
  return file_ != nullptr;
}

bool StagedFile::write(const char* data, std::size_t size) {
  if (!file_ || std::fwrite(data, 1, size, file_) != size) return false;
  // size_ counts only bytes fully written; receive checks it against the style image limit.
  size_ += size;
  return true;
}

bool StagedFile::close() {
  // Closing an unopened or already closed file succeeds, so close_current and the destructor can
  // both run.
  if (!file_) return true;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

bool StagedFile::commit_to(const std::filesystem::path& target) {
  std::error_code error;
  // If the rename fails, kept_ stays false and the destructor removes the staged file.
  std::filesystem::rename(path_, target, error);
  if (error) return false;
  kept_ = true;
  return true;
}

bool StagedFile::copy_to(const std::filesystem::path& target) const {
  std::error_code error;
  // The staged file stays where it is and is still removed later unless committed; copy_file by
  // default fails when the target exists.
  std::filesystem::copy_file(path_, target, error);
  return !error;
}

UploadReceiver::UploadReceiver(std::filesystem::path staging_dir, UploadLimits limits)
    : staging_dir_(std::move(staging_dir)), limits_(limits) {}

bool UploadReceiver::refuse(int status, std::string detail) {
  // The first refusal wins; later ones keep the original status and detail.
  if (error_status_ == 0) {
    error_status_ = status;
    error_ = std::move(detail);
  }
  return false;
}

bool UploadReceiver::close_current() {
  current_field_ = nullptr;
  if (!current_file_) return true;
  StagedFile* file = current_file_;
  current_file_ = nullptr;
  // A failing fclose can mean buffered data never reached disk, so it is reported as 507.
  return file->close() || refuse(507, "Не вдалося зберегти файл на сервері: перевірте місце на диску");
}

bool UploadReceiver::start_file(std::unique_ptr<StagedFile>& slot, const std::string& filename) {
  if (filename.empty()) return refuse(400, "Файл без назви не можна завантажити");
  // Each staged file gets a random name with a .part suffix in the staging folder.
  slot = std::make_unique<StagedFile>(staging_dir_ / (auth::random_hex(12) + ".part"), filename);
  if (!slot->open()) return refuse(507, "Не вдалося зберегти файл на сервері");
  current_file_ = slot.get();
  return true;
}

bool UploadReceiver::begin_part(const std::string& name, const std::string& filename) {
  // Once any call has been refused, no new part is started.
  if (error_status_ != 0 || !close_current()) return false;
  if (name == "files") {
    if (files_.size() >= limits_.max_files) {
      return refuse(413, "Забагато файлів в одному завантаженні: щонайбільше " +
                             std::to_string(limits_.max_files));
    }
    // The slot is added before opening; if opening then fails, that entry stays null and the
    // receiver is in error.
    files_.emplace_back();
    return start_file(files_.back(), filename);
  }
  if (name == "style_image") {
    if (style_image_) return refuse(400, "Можна додати лише одне зображення стилю");
    return start_file(style_image_, filename);
  }
  if (field_names().count(name) == 0) return refuse(400, "Невідоме поле форми «" + name + "»");
  // A repeated field name clears and replaces the earlier value.
  current_field_ = &fields_[name];
  current_field_->clear();
  return true;
}

bool UploadReceiver::receive(const char* data, std::size_t size) {
  if (error_status_ != 0) return false;
  if (current_field_) {
    // The limit covers the whole field across chunks: with 64 KiB, a chunk bringing the total to
    // 65537 bytes is refused.
    if (current_field_->size() + size > limits_.max_field_bytes) {
      return refuse(413, "Поле форми задовге");
    }
    current_field_->append(data, size);
    return true;
  }
  // Data with no open part (before the first begin_part, for example) means a malformed form.
  if (!current_file_) return refuse(400, "Некоректна форма завантаження");
  // Only the style image has a size cap here; parts named "files" are limited only by how many
  // there are.
  if (current_file_ == style_image_.get() &&
      current_file_->size() + size > limits_.max_style_image_bytes) {
    return refuse(413, "Зображення стилю завелике: щонайбільше " +
                           std::to_string(limits_.max_style_image_bytes / (1024 * 1024)) + " МБ");
  }
  return current_file_->write(data, size) ||
         refuse(507, "Не вдалося зберегти файл на сервері: перевірте місце на диску");
}

// finish fails after any earlier refusal; otherwise it closes the last file and reports whether
// that worked.
bool UploadReceiver::finish() { return error_status_ == 0 && close_current(); }

std::string UploadReceiver::field(const std::string& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? std::string() : it->second;
}

}  // namespace velmora::jobs
