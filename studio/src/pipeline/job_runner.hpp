#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cancel_token.hpp"
#include "cut_settings.hpp"
#include "publishing_package.hpp"
#include "transcript.hpp"

namespace velmora::pipeline {

enum class RunMode {
  full,      // every stage; stages whose output already exists are not redone
  rerender,  // planning with the given restores, rendering and the package
  metadata,  // the package only
};

struct JobSpec {
  std::filesystem::path folder;
  std::string source_file;  // name of the upload inside the folder
  std::string title;
  CutTemplate cut_template;
  std::string prompt;
  std::vector<std::string> memories;
  std::string output_target;
  RunMode mode = RunMode::full;
  // rerender: exactly the restored segments; full: restores of an earlier plan, kept.
  std::set<std::string> restored_ids;
};

struct JobServices {
  SpeechToText* speech = nullptr;
  PackageAuthor* author = nullptr;
  // Called with the source length before any heavy work; throws PipelineError to refuse the job.
  std::function<void(double source_seconds)> admit;
};

// Receives every stage change and progress step; progress only grows within a run.
class JobReporter {
 public:
  virtual ~JobReporter() = default;
  virtual void report(std::string_view stage, const std::string& message, double progress) = 0;
};

struct JobOutcome {
  double duration_sec = 0;
  double final_duration_sec = 0;
  nlohmann::json result;
  nlohmann::json edit_plan;
  nlohmann::json metadata;
  nlohmann::json transcript_final;
  std::string message;
};

// Runs the stages over the job folder. Throws PipelineError (cancelled included) on failure.
JobOutcome run_job(const JobSpec& spec, const JobServices& services, JobReporter& reporter, CancelToken& cancel);

}  // namespace velmora::pipeline
