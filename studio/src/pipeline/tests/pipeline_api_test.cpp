/*
 * Starts the engine as a separate process on a temporary data folder and drives it only through
 * its HTTP API. The tests upload recordings, poll job status, fetch the served files, and
 * rerender, cancel, retry and restart. A job must resume after the engine stops mid-run, and bad
 * or over-limit uploads must fail with their reason. Leftover ffmpeg processes are found by
 * scanning /proc, which ties these tests to Linux.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "engine_process.h"
#include "test_media.hpp"

namespace velmora::pipeline {
namespace {

using velmora::testing::ApiClient;
using velmora::testing::EngineProcess;
using namespace std::chrono_literals;

constexpr double kFrame = 1.0 / 30;
// One worker makes jobs run one at a time, so the job under test is the one running.
const std::vector<std::string> kOneWorker{"--workers", "1"};
// Statuses of a job in progress. Anything that is neither one of these nor "queued" is taken as
// finished.
const std::set<std::string> kRunning{"analyzing_media", "extracting_audio", "transcribing", "cleaning_audio",
                                     "detecting_events", "planning_edits", "rendering", "generating_metadata"};

std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json job_of(ApiClient& client, const std::string& id) { return client.get("/api/jobs/" + id).body; }

// Polls the job until `done` holds for it; the deadline only bounds a broken run.
nlohmann::json wait_for(ApiClient& client, const std::string& id, const std::function<bool(const nlohmann::json&)>& done,
                        std::set<std::string>* statuses_seen = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + 180s;
  nlohmann::json job;
  while (std::chrono::steady_clock::now() < deadline) {
    job = job_of(client, id);
    if (statuses_seen) statuses_seen->insert(job.value("status", ""));
    if (done(job)) return job;
    std::this_thread::yield();
  }
  ADD_FAILURE() << "job never reached the awaited state; last: " << job.dump();
  return job;
}

bool finished(const nlohmann::json& job) { return !kRunning.count(job.value("status", "")) && job["status"] != "queued"; }
bool running(const nlohmann::json& job) { return kRunning.count(job.value("status", "")) > 0; }

// Tools working on this data folder, by their command lines.
int tools_touching(const std::filesystem::path& data) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = read_bytes(entry.path() / "cmdline");
    std::string state = read_bytes(entry.path() / "stat");
    std::size_t close = state.rfind(')');
    bool zombie = close != std::string::npos && close + 2 < state.size() && state[close + 2] == 'Z';
    if (!zombie && cmdline.rfind("ffmpeg", 0) == 0 && cmdline.find(data.string()) != std::string::npos) ++count;
  }
  return count;
}

// True as soon as one scan finds no matching tool, false once the limit passes.
bool tools_gone_within(const std::filesystem::path& data, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (tools_touching(data) == 0) return true;
    std::this_thread::yield();
  }
  return false;
}

class PipelineApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::make_recording(dir.path() / "talk.mp4",
                            {{1.5, true}, {1.2, false}, {1.0, true}, {0.9, false}, {1.4, true}}, testing::Container::mp4);
  }
  std::filesystem::path data() const { return dir.path() / "data"; }
  // Sends one file with the standard fields and returns the id of the first job in the reply.
  std::string upload(ApiClient& client, const std::string& name, const std::string& bytes) {
    auto reply = client.upload({{name, bytes}}, velmora::testing::upload_fields());
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    return reply.body["jobs"][0]["id"];
  }

  testing::TempFolder dir;
};

TEST_F(PipelineApiTest, UploadedRecordingIsProcessedServedAndRenderedAgain) {
  EngineProcess engine(data(), kOneWorker);
  auto ann = velmora::testing::signed_up(engine.port(), "ann@x.io");
  const std::string id = upload(ann, "talk.mp4", read_bytes(dir.path() / "talk.mp4"));

  std::set<std::string> seen;
  auto job = wait_for(ann, id, finished, &seen);
  ASSERT_EQ(job["status"], "completed") << job.dump();
  // Polling can miss short stages, so seeing any one of these three is enough.
  EXPECT_TRUE(seen.count("rendering") || seen.count("generating_metadata") || seen.count("cleaning_audio"))
      << "the job went through its stages";
  EXPECT_NEAR(job["duration_sec"].get<double>(), 6.0, 0.1);
  const nlohmann::json segments = job["edit_plan"]["segments"];
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(job["metadata"]["generated_by"], "draft");
  EXPECT_FALSE(job["result"]["has_captions"].get<bool>());

  // Each output, including the first thumbnail, must be served when the token is passed in the
  // query.
  for (const std::string& name : std::vector<std::string>{"final.mp4", "audio/after.m4a", "audio/before.m4a", "metadata.json",
                                 job["result"]["thumbnails"][0].get<std::string>()}) {
    auto media = ann.get("/api/media/" + id + "/" + name + "?token=" + ann.token);
    EXPECT_EQ(media.status, 200) << name;
  }

  const double before = job["final_duration_sec"];
  const nlohmann::json restored = segments[0];
  auto rerender = ann.send("POST", "/api/jobs/" + id + "/rerender", {{"restored_segment_ids", {restored["id"]}}});
  ASSERT_EQ(rerender.status, 200) << rerender.body.dump();
  // The job reads completed until the rerender actually starts, so waiting also needs the final
  // duration to change.
  job = wait_for(ann, id, [&](const nlohmann::json& j) { return finished(j) && j["final_duration_sec"] != before; });
  ASSERT_EQ(job["status"], "completed") << job.dump();
  EXPECT_TRUE(job["edit_plan"]["segments"][0]["restored"].get<bool>());
  EXPECT_NEAR(job["final_duration_sec"].get<double>() - before,
              restored["end"].get<double>() - restored["start"].get<double>(), kFrame + 0.03);
}

TEST_F(PipelineApiTest, CancelStopsTheToolAndRestartFinishesAnInterruptedJob) {
  const std::string recording = read_bytes(dir.path() / "talk.mp4");
  std::string cancelled_id, interrupted_id, token;
  {
    EngineProcess engine(data(), kOneWorker);
    auto ann = velmora::testing::signed_up(engine.port(), "ann@x.io");
    token = ann.token;
    cancelled_id = upload(ann, "talk.mp4", recording);
    wait_for(ann, cancelled_id, running);
    ASSERT_EQ(ann.send("POST", "/api/jobs/" + cancelled_id + "/cancel").status, 200);
    // Cancelling must kill the job's ffmpeg within a second and mark the job cancelled.
    EXPECT_TRUE(tools_gone_within(data(), 1000ms)) << "ffmpeg outlived the cancel";
    EXPECT_EQ(job_of(ann, cancelled_id)["status"], "cancelled");

    ASSERT_EQ(ann.send("POST", "/api/jobs/" + cancelled_id + "/retry").status, 200);
    wait_for(ann, cancelled_id, running);
    // Stopping the engine mid-run must exit with 0 and leave no ffmpeg behind.
    EXPECT_EQ(engine.stop(), 0);
    EXPECT_TRUE(tools_gone_within(data(), 1000ms)) << "ffmpeg outlived the engine";
  }
  // A new engine on the same data folder must pick up the retried job and finish it. The token
  // from the first engine is reused.
  EngineProcess restarted(data(), kOneWorker);
  ApiClient ann(restarted.port(), token);
  auto job = wait_for(ann, cancelled_id, finished);
  EXPECT_EQ(job["status"], "completed") << job.dump();
  EXPECT_EQ(job["edit_plan"]["segments"].size(), 2u);
}

TEST_F(PipelineApiTest, BadOrOverLimitRecordingsFailWithTheirReason) {
  testing::make_recording(dir.path() / "long.wav", {{50, true}, {30, false}}, testing::Container::wav);
  EngineProcess engine(data(), kOneWorker);
  auto admin = velmora::testing::signed_up(engine.port(), "admin@x.io");
  auto bob = velmora::testing::signed_up(engine.port(), "bob@x.io");
  auto users = admin.get("/api/admin/users").body;
  for (const auto& user : users) {
    if (user["email"] == "bob@x.io") {
      // Bob gets a one-minute limit, which the 80 s long.wav exceeds; the id is dumped to text to
      // form the path.
      ASSERT_EQ(admin.send("PUT", "/api/admin/users/" + user["id"].dump(), {{"minutes_limit", 1}}).status, 200);
    }
  }
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"notes.mp4", "this is not a video\n", "Не вдалося прочитати файл"},
      {"long.wav", read_bytes(dir.path() / "long.wav"), "ліміту"},
  };
  for (const auto& c : cases) {
    const std::string id = upload(bob, c.name, c.bytes);
    auto job = wait_for(bob, id, finished);
    EXPECT_EQ(job["status"], "failed") << c.name;
    EXPECT_NE(job.value("error", "").find(c.reason), std::string::npos) << c.name << ": " << job.dump();
    // Neither failure may leave cleaned sound behind, so both stop before the cleaning stage.
    EXPECT_FALSE(std::filesystem::exists(data() / "jobs" / id / "work" / "clean.flac")) << c.name;
  }
}

}  // namespace
}  // namespace velmora::pipeline
