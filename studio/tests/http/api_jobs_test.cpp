/*
 * Exercises the job endpoints of a spawned engine end to end. Each test signs users up against a
 * fresh data directory, then drives uploads, listing, state changes, deletion, templates and
 * projects through ApiClient. It checks both the JSON replies and the files left under data/jobs
 * and data/uploads. The engine runs with zero workers, so when a job must reach a state only a
 * worker produces, the fixture opens the engine's SQLite database directly and claims, fills and
 * completes the job itself.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine_process.h"
#include "store/memory_repository.h"
#include "store/sqlite_job_repository.h"
#include "temp_dir.h"

namespace velmora::testing {
namespace {

// Counts the direct children of a directory. A missing directory counts as empty, so "nothing was
// left behind" checks pass whether or not the engine ever created it.
size_t entries_in(const std::filesystem::path& dir) {
  if (!std::filesystem::exists(dir)) return 0;
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                           std::filesystem::directory_iterator()));
}

class ApiJobsTest : public ::testing::Test {
 protected:
  // The engine process and the direct database access below both point at this directory, so they
  // see the same jobs.
  std::filesystem::path data() const { return dir.path() / "data"; }

  // Plays the worker's part through the store: the job ends completed with a two-cut plan.
  void complete_with_plan(const std::string& job_id) {
    // Opens the same database file the running engine uses, beside the live process.
    store::Database db(data() / "velmora.db");
    store::SqliteJobRepository jobs(db);
    // Claims queued jobs one at a time until the target comes back. Jobs ahead of it stay claimed,
    // and if the target never appears the loop simply ends when the queue is empty.
    for (auto claimed = jobs.claim_next_queued(); claimed; claimed = jobs.claim_next_queued()) {
      if (claimed->id == job_id) break;
    }
    // s1 starts unrestored and s2 restored, so a later re-render listing only s1 visibly flips
    // both flags.
    const nlohmann::json plan = {
        {"segments",
         {{{"id", "s1"}, {"start", 1.0}, {"end", 2.0}, {"label", "Пауза"}, {"restored", false}},
          {{"id", "s2"}, {"start", 5.0}, {"end", 6.5}, {"label", "Пауза"}, {"restored", true}}}}};
    // ASSERT inside a void helper returns from the helper only; the calling test then carries on
    // with whatever state the job reached.
    ASSERT_TRUE(jobs.write_outputs(job_id, {.edit_plan = plan.dump(),
                                            .result = R"({"final_duration":10})",
                                            .final_duration_sec = 10.0}));
    ASSERT_TRUE(jobs.complete(job_id, "Готово"));
  }

  // Uses EXPECT rather than ASSERT because this helper returns a value, and gtest's ASSERT macros
  // only work in void functions. The returned id is that of the single job the upload created.
  std::string upload_one(ApiClient& client, const std::string& name = "talk.mp4") {
    auto reply = client.upload({{name, "content of " + name}}, upload_fields());
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    return reply.body["jobs"][0]["id"];
  }

  TempDir dir;
  EngineProcess engine{data()};
};

TEST_F(ApiJobsTest, UploadCreatesOneQueuedJobPerFileInOrder) {
  auto ann = signed_up(engine.port(), "ann@x.io");
  // The project id comes back as a JSON number; dump() turns it into decimal text for the form
  // field and the query string.
  const auto project = ann.send("POST", "/api/projects", {{"name", "Подкаст"}}).body["id"];
  // The names cover a lowercase extension, an uppercase one and none at all, which exercises how
  // the stored source file is named.
  auto created = ann.upload({{"one.mp4", "first"}, {"two.MOV", "second"}, {"three", "third"}},
                            upload_fields({{"project_id", project.dump()},
                                           {"prompt", "ріж щільніше"},
                                           {"output_target", "podcast"},
                                           {"thumb_style", "неон"},
                                           {"style_image", "PNGDATA"}}));
  ASSERT_EQ(created.status, 200) << created.body.dump();
  ASSERT_EQ(created.body["jobs"].size(), 3u);
  EXPECT_FALSE(created.body["jobs"][0]["created_at"].get<std::string>().empty());

  const auto list = ann.get("/api/jobs").body;
  ASSERT_EQ(list.size(), 3u);
  // The list is newest first, so the last of the three files uploaded in one request sits at index
  // 0.
  EXPECT_EQ(list[0]["source_filename"], "three") << "newest first";
  EXPECT_EQ(list[2]["source_filename"], "one.mp4");
  for (const auto& job : list) {
    EXPECT_EQ(job["status"], "queued");
    EXPECT_TRUE(job.contains("progress"));
    EXPECT_EQ(job["output_target"], "podcast");
  }
  const std::string first_id = list[2]["id"];
  const auto job = ann.get("/api/jobs/" + first_id).body;
  EXPECT_EQ(job["prompt"], "ріж щільніше");
  // The title is the upload name without its extension: "one.mp4" becomes "one".
  EXPECT_EQ(job["title"], "one");
  EXPECT_TRUE(job["result"].is_object());
  // The source is stored byte for byte under the job's own directory as source.mp4.
  std::ifstream source(data() / "jobs" / first_id / "source.mp4");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(source), {}), "first");
  EXPECT_TRUE(std::filesystem::exists(data() / "jobs" / first_id / "style.png"));
  // A file with no extension is stored as source.bin.
  EXPECT_TRUE(std::filesystem::exists(data() / "jobs" / list[0]["id"].get<std::string>() / "source.bin"));

  EXPECT_EQ(ann.get("/api/jobs?project_id=" + project.dump()).body.size(), 3u);
  upload_one(ann, "loose.mp4");
  // The loose upload carries no project id, so the project filter still finds 3 jobs while the
  // full list grows to 4.
  EXPECT_EQ(ann.get("/api/jobs?project_id=" + project.dump()).body.size(), 3u);
  EXPECT_EQ(ann.get("/api/jobs").body.size(), 4u);
  // Upload staging files are gone once the jobs exist.
  EXPECT_EQ(entries_in(data() / "uploads"), 0u);
}

TEST_F(ApiJobsTest, InvalidUploadsAreRefusedAndLeaveNothing) {
  auto ann = signed_up(engine.port(), "ann@x.io");
  auto bob = signed_up(engine.port(), "bob@x.io");
  const auto bobs_project = bob.send("POST", "/api/projects", {{"name", "Bob"}}).body["id"];
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::map<std::string, std::string> fields;
    int status;
  };
  // Each case changes a single field from the defaults. "1 OR 1" must be refused as a non-numeric
  // project id, and a project owned by another user must be refused too.
  for (const auto& c : std::vector<Case>{
           {"unknown template", {{"a.mp4", "x"}}, upload_fields({{"template_id", "nope"}}), 400},
           {"unknown target", {{"a.mp4", "x"}}, upload_fields({{"output_target", "tiktok"}}), 400},
           {"someone else's project", {{"a.mp4", "x"}},
            upload_fields({{"project_id", bobs_project.dump()}}), 400},
           {"project id not a number", {{"a.mp4", "x"}}, upload_fields({{"project_id", "1 OR 1"}}),
            400},
           {"no files", {}, upload_fields(), 400},
           {"unknown part", {{"a.mp4", "x"}}, upload_fields({{"evil", "1"}}), 400}}) {
    const auto reply = ann.upload(c.files, c.fields);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_FALSE(reply.body.value("detail", "").empty()) << c.what;
  }
  // A JSON body sent to the upload path, rather than multipart form data, is also refused.
  const auto not_multipart = ann.send("POST", "/api/jobs", {{"files", "x"}});
  EXPECT_EQ(not_multipart.status, 400);
  // After every refusal there is no job row, no job directory and no staging leftover.
  EXPECT_EQ(ann.get("/api/jobs").body.size(), 0u);
  EXPECT_EQ(entries_in(data() / "jobs"), 0u);
  EXPECT_EQ(entries_in(data() / "uploads"), 0u);
}

TEST_F(ApiJobsTest, AnExhaustedMonthlyLimitRefusesUploads) {
  auto admin = signed_up(engine.port(), "admin@x.io");
  auto ann = signed_up(engine.port(), "ann@x.io");
  // Index 1 is taken to be ann, the second account registered in this test. The first account is
  // used for the admin calls.
  const auto ann_id = admin.get("/api/admin/users").body[1]["id"];
  // A limit of 0 minutes leaves no quota, so the very next upload must be refused with 403 and a
  // detail naming the limit.
  ASSERT_EQ(admin.send("PUT", "/api/admin/users/" + ann_id.dump(), {{"minutes_limit", 0}}).status, 200);
  const auto refused = ann.upload({{"a.mp4", "x"}}, upload_fields());
  EXPECT_EQ(refused.status, 403);
  EXPECT_NE(refused.body.value("detail", "").find("Ліміт"), std::string::npos);
  EXPECT_EQ(entries_in(data() / "jobs"), 0u);
  EXPECT_EQ(ann.get("/api/auth/me").body["usage"]["minutes_limit"], 0);
}

// Another user's resources answer 404 rather than 403, and nothing about them changes.
TEST_F(ApiJobsTest, AnotherUsersJobsAndMemoriesAnswer404) {
  auto ann = signed_up(engine.port(), "ann@x.io");
  auto bob = signed_up(engine.port(), "bob@x.io");
  const std::string job = upload_one(ann);
  int64_t memory_id = 0;
  {
    store::Database db(data() / "velmora.db");
    // User id 1 is taken to be ann, the first account registered here; her memory list below
    // confirms the row is hers.
    memory_id = store::MemoryRepository(db).add(1, std::nullopt, "cut_strength", "Ріже менше").id;
  }
  struct Case {
    const char* method;
    std::string path;
  };
  for (const auto& c : std::vector<Case>{{"GET", "/api/jobs/" + job},
                                         {"POST", "/api/jobs/" + job + "/cancel"},
                                         {"POST", "/api/jobs/" + job + "/retry"},
                                         {"POST", "/api/jobs/" + job + "/rerender"},
                                         {"POST", "/api/jobs/" + job + "/regenerate_metadata"},
                                         {"GET", "/api/jobs/" + job + "/agent"},
                                         {"DELETE", "/api/jobs/" + job},
                                         {"DELETE", "/api/memories/" + std::to_string(memory_id)},
                                         {"GET", "/api/jobs/doesnotexist"},
                                         {"DELETE", "/api/memories/abc"}}) {
    // Every non-GET request carries a valid restored_segment_ids body, so a 404 can only come from
    // the ownership check, not from body validation.
    const auto reply = std::string(c.method) == "GET"
                           ? bob.get(c.path)
                           : bob.send(c.method, c.path, {{"restored_segment_ids", nlohmann::json::array()}});
    EXPECT_EQ(reply.status, 404) << c.method << " " << c.path;
    EXPECT_FALSE(reply.body.value("detail", "").empty()) << c.path;
  }
  EXPECT_TRUE(bob.get("/api/jobs").body.empty());
  EXPECT_TRUE(bob.get("/api/memories").body.empty());
  // Bob's cancel and delete attempts left ann's job queued.
  EXPECT_EQ(ann.get("/api/jobs/" + job).body["status"], "queued") << "untouched by bob";

  const auto memories = ann.get("/api/memories").body;
  ASSERT_EQ(memories.size(), 1u);
  EXPECT_EQ(memories[0]["kind"], "cut_strength");
  EXPECT_EQ(ann.send("DELETE", "/api/memories/" + std::to_string(memory_id)).status, 200);
  EXPECT_TRUE(ann.get("/api/memories").body.empty());
}

TEST_F(ApiJobsTest, StateRulesForCancelRetryRerenderAndPackage) {
  auto ann = signed_up(engine.port(), "ann@x.io");
  const std::string job = upload_one(ann);
  const std::string base = "/api/jobs/" + job;
  const nlohmann::json no_restores = {{"restored_segment_ids", nlohmann::json::array()}};

  // Retry, re-render and metadata regeneration all need a finished job, so a queued job gets 409
  // for each.
  EXPECT_EQ(ann.send("POST", base + "/retry").status, 409) << "a queued job cannot be retried";
  EXPECT_EQ(ann.send("POST", base + "/rerender", no_restores).status, 409);
  EXPECT_EQ(ann.send("POST", base + "/regenerate_metadata").status, 409);
  EXPECT_EQ(ann.send("POST", base + "/cancel").status, 200);
  EXPECT_EQ(ann.get(base).body["status"], "cancelled");
  // Cancelling an already cancelled job is a conflict, and the reply still carries a detail.
  const auto again = ann.send("POST", base + "/cancel");
  EXPECT_EQ(again.status, 409);
  EXPECT_FALSE(again.body.value("detail", "").empty());
  // Retry moves a cancelled job back to queued.
  EXPECT_EQ(ann.send("POST", base + "/retry").status, 200);
  EXPECT_EQ(ann.get(base).body["status"], "queued");

  complete_with_plan(job);
  EXPECT_EQ(ann.get(base).body["status"], "completed");
  EXPECT_EQ(ann.send("POST", base + "/cancel").status, 409);
  // Three malformed re-render bodies are each refused with 400: an id not in the plan ("s9"), a
  // string instead of an array, and a missing field.
  EXPECT_EQ(ann.send("POST", base + "/rerender", {{"restored_segment_ids", {"s9"}}}).status, 400);
  EXPECT_EQ(ann.send("POST", base + "/rerender", {{"restored_segment_ids", "s1"}}).status, 400);
  EXPECT_EQ(ann.send("POST", base + "/rerender", nlohmann::json::object()).status, 400);
  EXPECT_EQ(ann.get(base).body["status"], "completed") << "refused re-renders change nothing";

  // Listing only s1 makes s1 restored and s2 unrestored, because the list replaces the restored
  // set rather than adding to it.
  ASSERT_EQ(ann.send("POST", base + "/rerender", {{"restored_segment_ids", {"s1"}}}).status, 200);
  const auto rerendering = ann.get(base).body;
  EXPECT_EQ(rerendering["status"], "queued");
  EXPECT_EQ(rerendering["edit_plan"]["segments"][0]["restored"], true);
  EXPECT_EQ(rerendering["edit_plan"]["segments"][1]["restored"], false)
      << "the listed segments become exactly the restored ones";

  // The re-render requeued the job, so it is completed again before metadata can be regenerated.
  complete_with_plan(job);
  EXPECT_EQ(ann.send("POST", base + "/regenerate_metadata").status, 200);
  EXPECT_EQ(ann.get(base).body["status"], "queued");
}

TEST_F(ApiJobsTest, RemoveDeletesTheJobAndItsFiles) {
  auto ann = signed_up(engine.port(), "ann@x.io");
  const std::string job = upload_one(ann);
  ASSERT_TRUE(std::filesystem::exists(data() / "jobs" / job));
  const auto removed = ann.send("DELETE", "/api/jobs/" + job);
  EXPECT_EQ(removed.status, 200);
  EXPECT_TRUE(removed.body.is_object());
  EXPECT_FALSE(std::filesystem::exists(data() / "jobs" / job));
  EXPECT_EQ(ann.get("/api/jobs/" + job).status, 404);
  // A second delete of the same job finds nothing and answers 404.
  EXPECT_EQ(ann.send("DELETE", "/api/jobs/" + job).status, 404);
}

TEST_F(ApiJobsTest, TemplatesAndProjects) {
  auto ann = signed_up(engine.port(), "ann@x.io");
  const auto templates = ann.get("/api/templates").body;
  // At least four templates exist, and youtube_longform must be among them because upload_fields
  // uses it as the default.
  ASSERT_GE(templates.size(), 4u);
  bool has_default = false;
  for (const auto& item : templates) {
    has_default = has_default || item["id"] == "youtube_longform";
    for (const char* field : {"id", "name", "tagline", "description"}) {
      EXPECT_FALSE(item[field].get<std::string>().empty()) << field;
    }
  }
  EXPECT_TRUE(has_default);
  // A name made only of whitespace is refused; other names are stored trimmed.
  EXPECT_EQ(ann.send("POST", "/api/projects", {{"name", "  "}}).status, 400);
  const auto project = ann.send("POST", "/api/projects", {{"name", " Канал "}});
  EXPECT_EQ(project.body["name"], "Канал");
  EXPECT_EQ(ann.get("/api/projects").body.size(), 1u);
}

}  // namespace
}  // namespace velmora::testing
