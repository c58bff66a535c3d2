/*
 * Runs whole jobs through run_job on recordings generated for each test, checking the files it
 * leaves in the job folder. A RecordingReporter captures every stage report, so tests can check
 * stage order and monotonic progress, and can cancel at a chosen stage. The tests check that
 * picture and sound stay in sync across the cuts, that rerender and metadata modes run only their
 * later stages, and that a cancelled render leaves no partial files and completes on the next run.
 * They also check that quota refusal and silent sources stop a job before the audio is cleaned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "pipeline/edit_plan.hpp"
#include "pipeline/job_runner.hpp"
#include "pipeline/pipeline_error.hpp"
#include "test_media.hpp"

namespace velmora::pipeline {
namespace {

using testing::Container;
using testing::Piece;

// One frame at the output's 30 fps is the tolerance for lengths and sync.
constexpr double kFrame = 1.0 / 30;
// AAC works in frames of 1024 samples, so a sound track may end up to one of them later.
constexpr double kAacSlack = 1024.0 / 48000;

// Three sounding pieces with quiet stretches of 1.2 s and 0.9 s between them, 6.0 s in all, so a
// normal plan finds exactly two pauses to cut.
const std::vector<Piece> kRecording{{1.5, true}, {1.2, false}, {1.0, true}, {0.9, false}, {1.4, true}};

struct Report {
  std::string stage;
  std::string message;
  double progress;
};

// Keeps every report in order and, after storing it, calls the optional hook. The cancel test uses
// that hook to stop a run once rendering begins.
class RecordingReporter : public JobReporter {
 public:
  std::function<void(const Report&)> on_report;
  std::vector<Report> reports;

  void report(std::string_view stage, const std::string& message, double progress) override {
    reports.push_back({std::string(stage), message, progress});
    if (on_report) on_report(reports.back());
  }
  // Collapses runs of the same stage into one entry, giving the order in which stages started. A
  // stage reported again after another would appear twice.
  std::vector<std::string> stages() const {
    std::vector<std::string> out;
    for (const auto& r : reports) {
      if (out.empty() || out.back() != r.stage) out.push_back(r.stage);
    }
    return out;
  }
};

JobSpec spec_for(const std::filesystem::path& folder, const std::string& source) {
  JobSpec spec;
  spec.folder = folder;
  spec.source_file = source;
  spec.title = "Тестовий запис";
  spec.output_target = "youtube";
  return spec;
}

// Total length of the segments actually cut; a segment without a "restored" field counts as cut.
double sum_of_cuts(const nlohmann::json& plan) {
  double total = 0;
  for (const auto& s : plan["segments"]) {
    if (!s.value("restored", false)) total += s["end"].get<double>() - s["start"].get<double>();
  }
  return total;
}

// Searches the whole folder tree for any file name containing ".partial", the mark of an output
// that was never committed.
bool has_partials(const std::filesystem::path& folder) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.path().filename().string().find(".partial") != std::string::npos) return true;
  }
  return false;
}

// Each tone sits on a white picture; where the sound falls quiet the picture must turn black.
void expect_in_sync(const std::filesystem::path& video, std::size_t quiet_stretches) {
  // Quiet stretches and black stretches are each (start, end) pairs. They must match in number
  // and, pair by pair, agree within a frame plus 15 ms.
  auto silences = testing::detect_silences(video, 0.1);
  auto blacks = testing::detect_black(video, 0.1);
  ASSERT_EQ(silences.size(), quiet_stretches);
  ASSERT_EQ(blacks.size(), quiet_stretches);
  for (std::size_t i = 0; i < quiet_stretches; ++i) {
    EXPECT_NEAR(silences[i].first, blacks[i].first, kFrame + 0.015) << "join " << i;
    EXPECT_NEAR(silences[i].second, blacks[i].second, kFrame + 0.015) << "join " << i;
  }
}

class JobRunnerTest : public ::testing::Test {
 protected:
  testing::TempFolder dir;
  CancelToken cancel;
  RecordingReporter reporter;
  JobServices services;
};

TEST_F(JobRunnerTest, WholeJobCutsThePausesAndKeepsPictureAndSoundTogether) {
  testing::make_recording(dir.path() / "source.mp4", kRecording, Container::mp4);
  JobOutcome out = run_job(spec_for(dir.path(), "source.mp4"), services, reporter, cancel);

  // A full run with default services goes through all eight stages in this order.
  EXPECT_EQ(reporter.stages(), (std::vector<std::string>{"analyzing_media", "extracting_audio", "transcribing",
                                                         "cleaning_audio", "detecting_events", "planning_edits",
                                                         "rendering", "generating_metadata"}));
  // Progress never goes back across the whole run, even between stages.
  for (std::size_t i = 1; i < reporter.reports.size(); ++i) {
    EXPECT_GE(reporter.reports[i].progress, reporter.reports[i - 1].progress) << "progress went back at " << i;
  }
  // With no transcription provider configured, the stage is still reported, with a message saying
  // it was skipped.
  auto skipped = std::find_if(reporter.reports.begin(), reporter.reports.end(),
                              [](const Report& r) { return r.stage == "transcribing"; });
  ASSERT_NE(skipped, reporter.reports.end());
  EXPECT_NE(skipped->message.find("провайдера не налаштовано"), std::string::npos);

  const auto final_video = dir.path() / "final.mp4";
  auto lengths = testing::stream_lengths(final_video);
  ASSERT_TRUE(lengths.has_video);
  // The recording begins and ends with sound, so only the two inner pauses are cut.
  EXPECT_EQ(out.edit_plan["segments"].size(), 2u);
  EXPECT_NEAR(lengths.video, out.duration_sec - sum_of_cuts(out.edit_plan), kFrame);
  // AAC may end the sound up to one 1024-sample frame after the picture.
  EXPECT_NEAR(lengths.audio, lengths.video, kFrame + kAacSlack) << "sound and picture end together";

  expect_in_sync(final_video, 2);

  const auto& result = out.result;
  EXPECT_EQ(result["counts"]["pause"], 2);
  EXPECT_NEAR(result["seconds_removed"].get<double>(), sum_of_cuts(out.edit_plan), kFrame);
  EXPECT_TRUE(result["has_audio"].get<bool>());
  EXPECT_FALSE(result["has_captions"].get<bool>());
  ASSERT_EQ(result["thumbnails"].size(), 3u);
  for (const auto& name : result["thumbnails"]) EXPECT_TRUE(std::filesystem::exists(dir.path() / name.get<std::string>()));
  for (const char* file : {"audio/before.m4a", "audio/after.m4a"}) {
    EXPECT_NEAR(testing::stream_lengths(dir.path() / file).audio, lengths.video, kFrame + kAacSlack) << file;
  }
  // Only the duration and clipping gates are required to pass here; the loudness gates are not
  // asserted.
  for (const auto& gate : result["quality"]) {
    if (gate["check"] == "Тривалість" || gate["check"] == "Кліпінг") {
      EXPECT_TRUE(gate["ok"].get<bool>()) << gate.dump();
    }
  }
  // No transcript means no captions file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "captions.srt"));
  EXPECT_FALSE(has_partials(dir.path()));

  // The metadata file on disk must equal what run_job returned.
  auto metadata = nlohmann::json::parse(std::ifstream(dir.path() / "metadata.json"));
  EXPECT_EQ(metadata, out.metadata);
  EXPECT_EQ(metadata["generated_by"], "draft");
  EXPECT_FALSE(metadata.contains("llm_error"));

  // Restoring one cut puts exactly its length back.
  JobSpec rerender = spec_for(dir.path(), "source.mp4");
  // Rerender restores the second cut and runs only planning, rendering and metadata. The video
  // must grow by exactly that cut's length, within a frame.
  rerender.mode = RunMode::rerender;
  const auto& restored = out.edit_plan["segments"][1];
  rerender.restored_ids = {restored["id"].get<std::string>()};
  RecordingReporter second;
  JobOutcome again = run_job(rerender, services, second, cancel);
  EXPECT_EQ(second.stages(), (std::vector<std::string>{"planning_edits", "rendering", "generating_metadata"}));
  EXPECT_TRUE(again.edit_plan["segments"][1]["restored"].get<bool>());
  EXPECT_EQ(again.result["counts"]["pause"], 1);
  double gained = testing::stream_lengths(final_video).video - lengths.video;
  EXPECT_NEAR(gained, restored["end"].get<double>() - restored["start"].get<double>(), kFrame);

  JobSpec regen = spec_for(dir.path(), "source.mp4");
  // Metadata mode reruns only the last stage.
  regen.mode = RunMode::metadata;
  RecordingReporter third;
  run_job(regen, services, third, cancel);
  EXPECT_EQ(third.stages(), std::vector<std::string>{"generating_metadata"});
}

// Variable frame rate mp4 and WebM sources must give the same length and sync as the plain mp4.
// The video-length check here also allows the AAC slack.
TEST_F(JobRunnerTest, VariableRateAndOtherContainersStayInSync) {
  for (auto [container, name] : {std::pair{Container::vfr_mp4, "vfr.mp4"}, std::pair{Container::webm, "in.webm"}}) {
    SCOPED_TRACE(name);
    testing::TempFolder job;
    testing::make_recording(job.path() / name, kRecording, container);
    JobOutcome out = run_job(spec_for(job.path(), name), services, reporter, cancel);
    auto lengths = testing::stream_lengths(job.path() / "final.mp4");
    EXPECT_NEAR(lengths.video, out.duration_sec - sum_of_cuts(out.edit_plan), kFrame + kAacSlack);
    expect_in_sync(job.path() / "final.mp4", 2);
  }
}

// A WAV source still yields a picture stream, as long as the cut sound.
TEST_F(JobRunnerTest, SoundOnlyUploadGetsAStillPictureOfTheSameLength) {
  testing::make_recording(dir.path() / "voice.wav", kRecording, Container::wav);
  JobOutcome out = run_job(spec_for(dir.path(), "voice.wav"), services, reporter, cancel);
  auto lengths = testing::stream_lengths(dir.path() / "final.mp4");
  ASSERT_TRUE(lengths.has_video);
  EXPECT_NEAR(lengths.video, out.duration_sec - sum_of_cuts(out.edit_plan), kFrame);
  EXPECT_NEAR(lengths.audio, lengths.video, kFrame + kAacSlack);
}

TEST_F(JobRunnerTest, InterruptedRenderLeavesNothingHalfMadeAndFinishesOnTheNextRun) {
  testing::make_recording(dir.path() / "source.mp4", kRecording, Container::mp4);
  // Cancels on the first "rendering" report, so the stop lands inside the render.
  reporter.on_report = [&](const Report& r) {
    if (r.stage == "rendering") cancel.cancel();
  };
  try {
    run_job(spec_for(dir.path(), "source.mp4"), services, reporter, cancel);
    FAIL() << "the run was not stopped";
  } catch (const PipelineError& e) {
    EXPECT_EQ(e.kind(), PipelineErrc::cancelled);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "final.mp4"));

  // A new token and reporter on the same folder let the run continue. It must finish with no
  // leftovers and the same two cuts.
  CancelToken fresh;
  RecordingReporter resumed;
  JobOutcome out = run_job(spec_for(dir.path(), "source.mp4"), services, resumed, fresh);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "final.mp4"));
  EXPECT_FALSE(has_partials(dir.path()));
  EXPECT_EQ(out.result["counts"]["pause"], 2);
}

TEST_F(JobRunnerTest, RefusedOrEmptyJobsStopBeforeHeavyWork) {
  testing::make_recording(dir.path() / "source.mp4", kRecording, Container::mp4);
  testing::make_recording(dir.path() / "silent.mp4", {{3, false}}, Container::mp4);
  // The admission hook refuses anything over 5 s, so the 6 s recording fails on quota. The 3 s
  // quiet recording fails as silent media instead.
  services.admit = [](double seconds) {
    if (seconds > 5) throw PipelineError(PipelineErrc::quota_exceeded, "Перевищено місячний ліміт хвилин");
  };
  struct Case {
    const char* source;
    PipelineErrc kind;
  };
  for (auto c : {Case{"source.mp4", PipelineErrc::quota_exceeded}, Case{"silent.mp4", PipelineErrc::silent_media}}) {
    testing::TempFolder job;
    // Each case gets its own folder, so the two checks below cannot see the other job's files.
    std::filesystem::copy_file(dir.path() / c.source, job.path() / c.source);
    try {
      run_job(spec_for(job.path(), c.source), services, reporter, cancel);
      ADD_FAILURE() << c.source << " was processed";
    } catch (const PipelineError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.source;
    }
    // No cleaned sound and no final video show the job stopped before the heavy stages.
    EXPECT_FALSE(std::filesystem::exists(job.path() / "work" / "clean.flac")) << c.source;
    EXPECT_FALSE(std::filesystem::exists(job.path() / "final.mp4")) << c.source;
  }
}

}  // namespace
}  // namespace velmora::pipeline
