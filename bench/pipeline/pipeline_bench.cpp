// Drives the pipeline on one recording for the benchmarks: the whole job, or the analysis alone.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "pipeline/job_runner.hpp"
#include "pipeline/loudness_envelope.hpp"
#include "pipeline/media_probe.hpp"
#include "pipeline/pause_detector.hpp"
#include "pipeline/pipeline_error.hpp"

namespace {

// Discards every progress report, so a job run writes nothing to the terminal while it is timed.
class QuietReporter final : public velmora::pipeline::JobReporter {
 public:
  void report(std::string_view, const std::string&, double) override {}
};

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::pipeline;
  // Exactly two arguments are accepted, with the mode either job or analysis; anything else prints
  // usage and exits with 2, which keeps it apart from the 1 of a pipeline failure.
  if (argc != 3 || (std::string(argv[1]) != "job" && std::string(argv[1]) != "analysis")) {
    std::cerr << "usage: pipeline_bench job <job folder holding source.mp4>\n"
                 "       pipeline_bench analysis <recording>\n";
    return 2;
  }
  const std::string mode = argv[1];
  const std::filesystem::path target = argv[2];
  // The clock starts before any pipeline work, and the time is printed only on success; a
  // PipelineError returns 1 without a time.
  const auto started = std::chrono::steady_clock::now();
  try {
    CancelToken cancel;
    if (mode == "job") {
      JobSpec spec;
      spec.folder = target;
      spec.source_file = "source.mp4";
      spec.title = "benchmark";
      spec.output_target = "youtube";
      QuietReporter reporter;
      JobOutcome out = run_job(spec, {}, reporter, cancel);
      std::cerr << out.message << "\n";
    } else {
      MediaInfo info = probe_media(target, cancel);
      LoudnessEnvelope envelope = decode_envelope(target, info.duration, {}, cancel);
      // Each stage feeds the next: the probe's duration bounds the envelope decode, and the
      // probe's audio offset goes to pause detection.
      PauseReport report = find_pauses(envelope, 12, 0.8, info.audio_offset);
      std::cerr << report.pauses.size() << " pauses in " << info.duration << " s\n";
    }
  } catch (const PipelineError& e) {
    std::cerr << "failed: " << e.what() << "\n";
    return 1;
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  // Only the elapsed seconds go to standard output, with two decimals; all messages go to standard
  // error, so a script can capture the timing alone.
  std::printf("%.2f\n", elapsed.count());
  return 0;
}
