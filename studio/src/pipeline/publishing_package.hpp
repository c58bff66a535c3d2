#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cancel_token.hpp"
#include "quality_gates.hpp"
#include "transcript.hpp"

namespace velmora::pipeline {

// A join of the final video and how much was cut there: natural places for chapters.
struct JoinPoint {
  double final_time = 0;
  double cut_seconds = 0;
};

struct PackageContext {
  std::string title;
  std::string output_target;
  double final_duration = 0;
  Transcript final_transcript;
  std::vector<JoinPoint> joins;
  std::vector<QualityCheck> quality;
  bool has_captions = false;
};

// A language model that writes the package; a cloud provider implements it.
class PackageAuthor {
 public:
  virtual ~PackageAuthor() = default;
  virtual std::string name() const = 0;
  virtual nlohmann::json write(const PackageContext& context, CancelToken& cancel) = 0;
};

std::vector<JoinPoint> join_points(const Timeline& timeline);

// Every field of the package, made from the file and the transcript without a language model.
nlohmann::json draft_package(const PackageContext& context);

// The author's package with any missing field taken from the draft; when the author fails, the
// draft with the failure in `llm_error`; without an author, the draft alone.
nlohmann::json make_package(const PackageContext& context, PackageAuthor* author, CancelToken& cancel);

}  // namespace velmora::pipeline
