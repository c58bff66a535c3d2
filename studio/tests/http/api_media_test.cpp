#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine_process.h"
#include "store/sqlite_job_repository.h"
#include "temp_dir.h"

namespace velmora::testing {
namespace {

// Builds a repeating a–z pattern, so each byte depends on its offset and every slice can be
// checked. For example, offset 900 holds 'a' + 900 % 26 = 'q'.
std::string pattern_of(size_t size) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
  return content;
}

class ApiMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto reply = ann.upload({{"talk.mp4", "SOURCE-BYTES"}}, upload_fields());
    ASSERT_EQ(reply.status, 200);
    job = reply.body["jobs"][0]["id"];
    const auto job_dir = dir.path() / "data/jobs" / job;
    // thumbs/unlisted.jpg exists on disk but never appears in the job result, so it must not be
    // served.
    const std::map<std::string, std::string> files = {
        {"final.mp4", pattern_of(1000)},     {"audio/after.m4a", "AAC"},
        {"captions.vtt", "WEBVTT\n"},        {"metadata.json", "{}"},
        {"thumbs/0001.jpg", "JPEG"},         {"covers/ai_1.png", "PNG"},
        {"thumbs/unlisted.jpg", "HIDDEN"}};
    for (const auto& [name, content] : files) {
      std::filesystem::create_directories((job_dir / name).parent_path());
      std::ofstream(job_dir / name, std::ios::binary) << content;
    }
    store::Database db(dir.path() / "data/velmora.db");
    store::SqliteJobRepository jobs(db);
    // Claims the only queued job so that complete can move it on; the returned job is not needed.
    jobs.claim_next_queued();
    // The thumbnail list also carries a name that climbs out of the job directory. The name test
    // still expects that name to answer 404.
    ASSERT_TRUE(jobs.write_outputs(
        job, {.result = R"({"thumbnails":["thumbs/0001.jpg","../../velmora.db"],)"
                        R"("ai_thumbnails":["covers/ai_1.png"]})"}));
    ASSERT_TRUE(jobs.complete(job, "Готово"));
  }

  httplib::Result media(const std::string& name, const std::string& token,
                        httplib::Headers headers = {}) {
    // The name is concatenated into the path as given, so percent-encoded names go out in the form
    // the test wrote them.
    return ann.http.Get(("/api/media/" + job + "/" + name + "?token=" + token).c_str(), headers);
  }

  TempDir dir;
  EngineProcess engine{dir.path() / "data"};
  // Members initialize in declaration order, so this sign-up runs once the engine has started and
  // before SetUp.
  ApiClient ann = signed_up(engine.port(), "ann@x.io");
  std::string job;
};

TEST_F(ApiMediaTest, ServesKnownFilesWithTheirTypesAndNoReferrer) {
  struct Case {
    const char* name;
    const char* type;
  };
  for (const auto& c : std::vector<Case>{{"final.mp4", "video/mp4"},
                                         {"audio/after.m4a", "audio/mp4"},
                                         {"captions.vtt", "text/vtt"},
                                         {"metadata.json", "application/json"},
                                         {"thumbs/0001.jpg", "image/jpeg"},
                                         {"covers/ai_1.png", "image/png"}}) {
    auto answer = media(c.name, ann.token);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, 200) << c.name;
    // rfind with position 0 tests for a prefix, so a type followed by a charset parameter still
    // matches.
    EXPECT_EQ(answer->get_header_value("Content-Type").rfind(c.type, 0), 0u) << c.name;
    EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer") << c.name;
  }
  // Sends the token as a bearer header instead of the query string.
  auto by_header = ann.http.Get(("/api/media/" + job + "/final.mp4").c_str(),
                                {{"Authorization", "Bearer " + ann.token}});
  EXPECT_EQ(by_header->status, 200);
  EXPECT_EQ(by_header->body, pattern_of(1000));
}

TEST_F(ApiMediaTest, ByteRanges) {
  const std::string whole = pattern_of(1000);
  struct Case {
    const char* range;
    int status;
    const char* content_range;
    size_t offset;
    size_t length;
  };
  for (const auto& c : std::vector<Case>{{"bytes=0-99", 206, "bytes 0-99/1000", 0, 100},
                                         {"bytes=900-", 206, "bytes 900-999/1000", 900, 100},
                                         {"bytes=-10", 206, "bytes 990-999/1000", 990, 10},
                                         {"bytes=500-5000", 206, "bytes 500-999/1000", 500, 500},
                                         {"bytes=1000-", 416, "bytes */1000", 0, 0},
                                         {"bytes=0-1,5-6", 200, "", 0, 1000}}) {
    auto answer = media("final.mp4", ann.token, {{"Range", c.range}});
    ASSERT_TRUE(answer) << c.range;
    EXPECT_EQ(answer->status, c.status) << c.range;
    EXPECT_EQ(answer->get_header_value("Content-Range"), c.content_range) << c.range;
    if (c.status == 416) {
      EXPECT_FALSE(nlohmann::json::parse(answer->body).value("detail", "").empty());
    } else {
      EXPECT_EQ(answer->body, whole.substr(c.offset, c.length)) << c.range;
    }
  }
}

TEST_F(ApiMediaTest, OnlyTheOwnerAndOnlyNamesTheJobHas) {
  auto bob = signed_up(engine.port(), "bob@x.io");
  // Another user gets 404, while an empty or unknown token gets 401.
  EXPECT_EQ(media("final.mp4", bob.token)->status, 404);
  EXPECT_EQ(media("final.mp4", "")->status, 401);
  EXPECT_EQ(media("final.mp4", "forged")->status, 401);

  // The list holds the source file, an on-disk name absent from the result, dot-dot and absolute
  // paths in plain and encoded forms, an unlisted extension and an embedded NUL. Each must answer
  // 404, and the body must not contain the text every SQLite database file begins with.
  for (const std::string name :
       {"source.mp4", "thumbs/unlisted.jpg", "../../velmora.db", "%2e%2e/%2e%2e/velmora.db",
        "..%2f..%2fvelmora.db", "%2E%2E%2F%2E%2E%2Fsecret.key", "thumbs/../final.mp4",
        "/etc/passwd", "%2fetc%2fpasswd", "thumbs%2f..%2f..%2f..%2fvelmora.db", "captions.srt",
        "final.mp4%00.jpg"}) {
    auto answer = media(name, ann.token);
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(answer->status, 404) << name;
    EXPECT_EQ(answer->body.find("SQLite"), std::string::npos) << name;
  }
  // An encoded parent step placed before the job id is refused as well.
  auto escaped_job = ann.http.Get(("/api/media/..%2f" + job + "/final.mp4?token=" + ann.token).c_str());
  EXPECT_EQ(escaped_job->status, 404);
}

TEST_F(ApiMediaTest, TheRequestLogNeverHoldsTheToken) {
  ASSERT_EQ(media("final.mp4", ann.token)->status, 200);
  ASSERT_EQ(media("missing.mp4", ann.token)->status, 404);
  // The line is written after the answer has gone out; wait for it with a deadline.
  const std::string line = "/api/media/" + job + "/missing.mp4";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 20 ms for up to 10 s until the line for the second request shows up.
  while (engine.log().find(line) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string log = engine.log();
  EXPECT_NE(log.find("/api/media/" + job + "/final.mp4"), std::string::npos) << log;
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // Neither the token value nor the query parameter name may appear anywhere in the log.
  EXPECT_EQ(log.find(ann.token), std::string::npos);
  EXPECT_EQ(log.find("token="), std::string::npos);
}

}  // namespace
}  // namespace velmora::testing
