#include <gtest/gtest.h>

#include <fstream>

#include "engine_process.h"
#include "temp_dir.h"

namespace velmora::testing {
namespace {

class ApiAdminTest : public ::testing::Test {
 protected:
  TempDir dir;
  EngineProcess engine{dir.path() / "data"};
  ApiClient admin = signed_up(engine.port(), "admin@x.io");
};

TEST_F(ApiAdminTest, SettingsAreTextsWithDefaultsAndKeysNeverLeaveWhole) {
  const auto defaults = admin.get("/api/admin/settings");
  ASSERT_EQ(defaults.status, 200);
  EXPECT_EQ(defaults.body["llm_provider"], "auto");
  EXPECT_EQ(defaults.body["use_audio_isolation"], "true");
  EXPECT_EQ(defaults.body["generate_ai_thumbnails"], "true");
  EXPECT_EQ(defaults.body["default_minutes_limit"], "120");
  for (const auto& [key, value] : defaults.body.items()) EXPECT_TRUE(value.is_string()) << key;

  const std::string key = "sk-ant-api03-SECRETPART-9xyz";
  ASSERT_EQ(admin.send("PUT", "/api/admin/settings",
                       {{"anthropic_api_key", key}, {"anthropic_model", "claude-x"},
                        {"team_note", "привіт"}})
                .status,
            200);
  auto saved = admin.get("/api/admin/settings").body;
  EXPECT_EQ(saved["anthropic_api_key"], "sk-a…9xyz");
  EXPECT_EQ(saved["team_note"], "привіт");
  EXPECT_EQ(admin.send("PUT", "/api/admin/settings", saved).status, 200)
      << "the page sends the masked key back unchanged";
  EXPECT_EQ(admin.get("/api/admin/settings").body["anthropic_api_key"], "sk-a…9xyz");

  std::ifstream db(dir.path() / "data/velmora.db", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(db), {});
  std::ifstream wal(dir.path() / "data/velmora.db-wal", std::ios::binary);
  const std::string wal_bytes(std::istreambuf_iterator<char>(wal), {});
  EXPECT_EQ((bytes + wal_bytes).find("SECRETPART"), std::string::npos) << "sealed at rest";
  EXPECT_EQ(engine.log().find("SECRETPART"), std::string::npos) << "never logged";

  for (const nlohmann::json& bad : {nlohmann::json{{"llm_provider", "gpt"}},
                                    nlohmann::json{{"use_audio_isolation", true}},
                                    nlohmann::json::array()}) {
    const auto reply = admin.send("PUT", "/api/admin/settings", bad);
    EXPECT_EQ(reply.status, 400) << bad.dump();
    EXPECT_FALSE(reply.body.value("detail", "").empty());
  }
}

TEST_F(ApiAdminTest, UsersWithUsageAndTheirChanges) {
  auto ann = signed_up(engine.port(), "ann@x.io");
  ASSERT_EQ(ann.upload({{"a.mp4", "x"}}, upload_fields()).status, 200);
  const auto users = admin.get("/api/admin/users").body;
  ASSERT_EQ(users.size(), 2u);
  const auto ann_id = users[1]["id"].dump();
  const auto admin_id = users[0]["id"].dump();
  EXPECT_EQ(users[1]["email"], "ann@x.io");
  EXPECT_EQ(users[1]["jobs_count"], 1);
  EXPECT_EQ(users[1]["minutes_used"], 0);
  EXPECT_EQ(users[1]["minutes_limit"], 120);
  EXPECT_EQ(users[1]["role"], "user");

  struct Case {
    const char* what;
    std::string id;
    nlohmann::json change;
    int status;
  };
  for (const auto& c : std::vector<Case>{
           {"limit", ann_id, {{"minutes_limit", 300}}, 200},
           {"zero limit", ann_id, {{"minutes_limit", 0}}, 200},
           {"negative limit", ann_id, {{"minutes_limit", -5}}, 400},
           {"fractional limit", ann_id, {{"minutes_limit", 1.5}}, 400},
           {"limit as text", ann_id, {{"minutes_limit", "90"}}, 400},
           {"two fields", ann_id, {{"minutes_limit", 5}, {"role", "admin"}}, 400},
           {"no field", ann_id, nlohmann::json::object(), 400},
           {"unknown role", ann_id, {{"role", "root"}}, 400},
           {"unknown user", "999", {{"role", "admin"}}, 404},
           {"last admin steps down", admin_id, {{"role", "user"}}, 409},
           {"promote", ann_id, {{"role", "admin"}}, 200},
           {"now the first may step down", admin_id, {{"role", "user"}}, 200}}) {
    const auto reply = admin.send("PUT", "/api/admin/users/" + c.id, c.change);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_TRUE(reply.status == 200 || !reply.body.value("detail", "").empty()) << c.what;
  }
  const auto after = ann.get("/api/admin/users").body;
  EXPECT_EQ(after[1]["minutes_limit"], 0);
  EXPECT_EQ(after[1]["role"], "admin");
  EXPECT_EQ(admin.get("/api/admin/users").status, 403) << "the demoted admin lost the page";
}

TEST_F(ApiAdminTest, CodexAnswersHonestly) {
  const auto status = admin.get("/api/admin/codex/status");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.body["connected"], false);
  EXPECT_EQ(status.body["email"], "");
  for (const char* path :
       {"/api/admin/codex/start", "/api/admin/codex/test", "/api/admin/codex/disconnect"}) {
    const auto reply = admin.send("POST", path);
    EXPECT_EQ(reply.status, 501) << path;
    EXPECT_NE(reply.body.value("detail", "").find("Codex"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace velmora::testing
