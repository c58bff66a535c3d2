/*
 * Runs the engine as a child process on a temporary data directory and checks its HTTP API end to
 * end. The tests cover sign-in on every route, admin-only routes, registration and sign-in rules,
 * login throttling, password change, CORS, the Host check, serving the interface, and data
 * surviving a restart. The fixture gives each test a fresh engine with a UI directory and one
 * extra allowed origin. every_operation is the route list that the access tests loop over.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine_process.h"
#include "temp_dir.h"

namespace velmora::testing {
namespace {

class ApiAccessTest : public ::testing::Test {
 protected:
  TempDir dir;
  // The dev origin passed here is one that the CORS test expects to be allowed. The custom-scheme
  // origin in that test is not passed, yet it is expected to be allowed too.
  EngineProcess engine{dir.path() / "data", {"--ui-dir", (dir.path() / "ui").string(),
                                             "--allow-origin", "http://localhost:5173"}};
};

struct Operation {
  const char* method;
  const char* path;
};

// Built once as a static. The ids abc and 1 need not exist, because the expected 401 or 403 must
// come before any lookup.
const std::vector<Operation>& every_operation() {
  static const std::vector<Operation> all = {
      {"GET", "/api/auth/me"},           {"POST", "/api/auth/password"},
      {"GET", "/api/projects"},          {"POST", "/api/projects"},
      {"GET", "/api/templates"},         {"GET", "/api/jobs"},
      {"GET", "/api/jobs/abc"},          {"POST", "/api/jobs"},
      {"POST", "/api/jobs/abc/cancel"},  {"POST", "/api/jobs/abc/retry"},
      {"DELETE", "/api/jobs/abc"},       {"POST", "/api/jobs/abc/rerender"},
      {"POST", "/api/jobs/abc/regenerate_metadata"},
      {"GET", "/api/jobs/abc/agent"},    {"POST", "/api/jobs/abc/agent"},
      {"GET", "/api/memories"},          {"DELETE", "/api/memories/1"},
      {"GET", "/api/admin/settings"},    {"PUT", "/api/admin/settings"},
      {"GET", "/api/admin/users"},       {"PUT", "/api/admin/users/1"},
      {"POST", "/api/admin/codex/start"}, {"GET", "/api/admin/codex/status"},
      {"POST", "/api/admin/codex/test"}, {"POST", "/api/admin/codex/disconnect"},
      {"GET", "/api/media/abc/final.mp4"}};
  return all;
}

// GET requests carry no body; every other method sends an empty JSON object.
Reply call(ApiClient& client, const Operation& op) {
  return std::string(op.method) == "GET" ? client.get(op.path)
                                         : client.send(op.method, op.path, nlohmann::json::object());
}

// An account is signed up first so the engine has users. Then both a missing token and an unknown
// token must get 401 with the fixed detail text on every route, media included.
TEST_F(ApiAccessTest, EveryOperationAnswers401WithoutAValidTokenAndJsonDetail) {
  signed_up(engine.port(), "owner@x.io");
  for (const std::string token : {"", "not-a-session"}) {
    ApiClient anonymous(engine.port(), token);
    for (const auto& op : every_operation()) {
      const auto reply = call(anonymous, op);
      EXPECT_EQ(reply.status, 401) << op.method << " " << op.path << " token=" << token;
      EXPECT_EQ(reply.body.value("detail", ""), "Потрібен вхід") << op.path;
    }
  }
}

TEST_F(ApiAccessTest, OrdinaryUsersGet403FromAdministration) {
  // The first sign-up becomes admin, so the second account is an ordinary user.
  signed_up(engine.port(), "admin@x.io");
  auto user = signed_up(engine.port(), "user@x.io");
  for (const auto& op : every_operation()) {
    // rfind with position 0 is a prefix test, so only routes under /api/admin/ are checked.
    if (std::string(op.path).rfind("/api/admin/", 0) != 0) continue;
    const auto reply = call(user, op);
    EXPECT_EQ(reply.status, 403) << op.method << " " << op.path;
    EXPECT_FALSE(reply.body.value("detail", "").empty()) << op.path;
  }
}

// The e-mail is stored trimmed and in lowercase, so a later variant with other case and spacing
// gets 409. A seven-character password is refused, the name may be empty, and a password that is
// not a string is refused. A wrong password at sign-in gives 400, the sign-in e-mail ignores case,
// and a new account starts with a 120-minute limit and no minutes used.
TEST_F(ApiAccessTest, RegistrationAndSignInRules) {
  ApiClient client(engine.port());
  auto first = client.send("POST", "/api/auth/register",
                           {{"email", "  Ann@Example.COM "}, {"password", "password1"}, {"name", "Ann"}});
  ASSERT_EQ(first.status, 200);
  EXPECT_FALSE(first.body["token"].get<std::string>().empty());

  struct Case {
    const char* what;
    nlohmann::json body;
    int status;
  };
  for (const auto& c : std::vector<Case>{
           {"same e-mail, other case and spaces",
            {{"email", "ann@example.com "}, {"password", "password1"}, {"name", ""}}, 409},
           {"short password", {{"email", "b@x.io"}, {"password", "1234567"}, {"name", ""}}, 400},
           {"no e-mail", {{"email", "   "}, {"password", "password1"}, {"name", ""}}, 400},
           {"not an e-mail", {{"email", "bob"}, {"password", "password1"}, {"name", ""}}, 400},
           {"password not text", {{"email", "c@x.io"}, {"password", 12345678}}, 400}}) {
    const auto reply = client.send("POST", "/api/auth/register", c.body);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_FALSE(reply.body.value("detail", "").empty()) << c.what;
  }
  // Sends the raw malformed text directly, because send would encode a valid JSON body.
  const auto bad_json = to_reply(client.http.Post("/api/auth/login", "{oops", "application/json"));
  EXPECT_EQ(bad_json.status, 400);

  const auto wrong = client.send("POST", "/api/auth/login",
                                 {{"email", "ann@example.com"}, {"password", "password2"}});
  EXPECT_EQ(wrong.status, 400) << "a refused sign-in is not a 401";
  const auto right = client.send("POST", "/api/auth/login",
                                 {{"email", "ANN@example.com"}, {"password", "password1"}});
  ASSERT_EQ(right.status, 200);

  ApiClient signed_in(engine.port(), right.body["token"]);
  const auto me = signed_in.get("/api/auth/me");
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["user"]["email"], "ann@example.com");
  EXPECT_EQ(me.body["user"]["role"], "admin") << "the first account administers the platform";
  EXPECT_EQ(me.body["usage"]["minutes_used"], 0);
  EXPECT_EQ(me.body["usage"]["minutes_limit"], 120);
  EXPECT_EQ(signed_up(engine.port(), "second@x.io").get("/api/auth/me").body["user"]["role"],
            "user");
}

// Five wrong passwords each get 400. After that, even the right password gets 429 with a detail
// that contains the retry wording.
TEST_F(ApiAccessTest, RepeatedFailedSignInsAreThrottled) {
  signed_up(engine.port(), "ann@x.io");
  ApiClient client(engine.port());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(client.send("POST", "/api/auth/login", {{"email", "ann@x.io"}, {"password", "nope-nope"}})
                  .status,
              400);
  }
  const auto throttled =
      client.send("POST", "/api/auth/login", {{"email", "ann@x.io"}, {"password", "password1"}});
  EXPECT_EQ(throttled.status, 429);
  EXPECT_NE(throttled.body.value("detail", "").find("Спробуйте"), std::string::npos);
}

TEST_F(ApiAccessTest, PasswordChangeChecksTheCurrentOneAndEndsOtherSessions) {
  auto first = signed_up(engine.port(), "ann@x.io");
  // A second, independent session comes from a separate login with the same credentials.
  ApiClient second(engine.port(),
                   ApiClient(engine.port())
                       .send("POST", "/api/auth/login", {{"email", "ann@x.io"}, {"password", "password1"}})
                       .body["token"]);
  EXPECT_EQ(first.send("POST", "/api/auth/password", {{"current", "wrong-one"}, {"new", "password2"}})
                .status,
            400);
  EXPECT_EQ(first.send("POST", "/api/auth/password", {{"current", "password1"}, {"new", "short"}})
                .status,
            400);
  // A wrong current password or a too-short new one leaves every session valid.
  EXPECT_EQ(second.get("/api/auth/me").status, 200) << "refused changes end nothing";
  const auto changed =
      first.send("POST", "/api/auth/password", {{"current", "password1"}, {"new", "password2"}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_TRUE(changed.body.is_object());
  EXPECT_EQ(first.get("/api/auth/me").status, 200) << "the session that changed it stays";
  // A successful change keeps the session that made it and ends the other one.
  EXPECT_EQ(second.get("/api/auth/me").status, 401);
  ApiClient client(engine.port());
  EXPECT_EQ(client.send("POST", "/api/auth/login", {{"email", "ann@x.io"}, {"password", "password2"}})
                .status,
            200);
}

// For each origin, a preflight on an allowed origin must answer 204, echo the origin and list
// Authorization and Content-Type; any other origin gets 403 and no allow header. An ordinary GET
// always succeeds for the signed-in user, echoes only allowed origins, and never sets
// Allow-Credentials.
TEST_F(ApiAccessTest, CorsOnlyForAllowedOriginsPreflightIncluded) {
  auto user = signed_up(engine.port(), "ann@x.io");
  struct Case {
    const char* origin;
    bool allowed;
  };
  for (const auto& c : std::vector<Case>{{"velmora://localhost", true},
                                         {"http://localhost:5173", true},
                                         {"http://evil.example", false}}) {
    httplib::Headers preflight = {{"Origin", c.origin},
                                  {"Access-Control-Request-Method", "POST"},
                                  {"Access-Control-Request-Headers", "authorization,content-type"}};
    auto answer = user.http.Options("/api/jobs", preflight);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.allowed ? 204 : 403) << c.origin;
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "")
        << c.origin;
    if (c.allowed) {
      EXPECT_NE(answer->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
                std::string::npos);
      EXPECT_NE(answer->get_header_value("Access-Control-Allow-Headers").find("Content-Type"),
                std::string::npos);
    }
    const auto reply = user.get("/api/jobs", {{"Origin", c.origin}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(httplib::detail::get_header_value(reply.headers, "Access-Control-Allow-Origin", 0, ""),
              std::string(c.allowed ? c.origin : ""));
    EXPECT_EQ(httplib::detail::get_header_value(reply.headers, "Access-Control-Allow-Credentials", 0, ""),
              std::string());
  }
}

TEST_F(ApiAccessTest, RequestsNamingAnotherHostAreRefused) {
  auto user = signed_up(engine.port(), "ann@x.io");
  // The last host starts with localhost but belongs to another domain, so a prefix match alone
  // must not let it through.
  for (const std::string host : {"evil.example", "evil.example:8790", "localhost.evil.example"}) {
    const auto reply = user.get("/api/jobs", {{"Host", host}});
    EXPECT_EQ(reply.status, 403) << host;
    EXPECT_FALSE(reply.body.value("detail", "").empty());
  }
  // Only localhost with the engine's own port is accepted.
  const auto local = user.get("/api/jobs", {{"Host", "localhost:" + std::to_string(engine.port())}});
  EXPECT_EQ(local.status, 200);
}

TEST(HostCheck, CanBeSwitchedOffForAnEngineBehindAProxy) {
  TempDir dir;
  // With --host-check off, a request is accepted whatever its Host header names.
  EngineProcess engine(dir.path() / "data", {"--host-check", "off"});
  auto user = signed_up(engine.port(), "ann@x.io");
  EXPECT_EQ(user.get("/api/jobs", {{"Host", "studio.example"}}).status, 200);
}

TEST_F(ApiAccessTest, ServesTheInterfaceWithItsCachingRules) {
  std::filesystem::create_directories(dir.path() / "ui/assets");
  std::ofstream(dir.path() / "ui/index.html") << "<!doctype html><title>Velmora</title>";
  std::ofstream(dir.path() / "ui/assets/index-abc123.js") << "console.log(1)";
  httplib::Client http("127.0.0.1", engine.port());
  struct Case {
    const char* path;
    int status;
    const char* cache;
    const char* type;
  };
  for (const auto& c : std::vector<Case>{
           {"/", 200, "no-cache", "text/html"},
           {"/job/abc", 200, "no-cache", "text/html"},
           {"/assets/index-abc123.js", 200, "immutable", "text/javascript"},
           {"/assets/missing.js", 404, "", "application/json"},
           {"/assets/../../data/velmora.db", 200, "no-cache", "text/html"},
           {"/api/unknown", 404, "", "application/json"}}) {
    auto answer = http.Get(c.path);
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, c.status) << c.path;
    EXPECT_NE(answer->get_header_value("Cache-Control").find(c.cache), std::string::npos) << c.path;
    EXPECT_EQ(answer->get_header_value("Content-Type").rfind(c.type, 0), 0u) << c.path;
    // No answer may contain the word SQLite, so neither database content nor an SQLite error
    // message reaches the client.
    EXPECT_EQ(answer->body.find("SQLite"), std::string::npos) << c.path;
  }
}

// The first engine creates an admin, a project, settings and an uploaded job in its own scope,
// then stops. A second engine on the same data directory must accept the old token and return the
// same user, project, queued job and settings.
TEST(EngineRestart, UsersSessionsJobsAndSettingsSurvive) {
  TempDir dir;
  std::string token;
  std::string job_id;
  {
    EngineProcess engine(dir.path() / "data");
    auto admin = signed_up(engine.port(), "ann@x.io");
    token = admin.token;
    ASSERT_EQ(admin.send("POST", "/api/projects", {{"name", "Канал"}}).status, 200);
    ASSERT_EQ(admin.send("PUT", "/api/admin/settings",
                         {{"openai_api_key", "sk-test-1234567890-abcd"}, {"llm_provider", "off"}})
                  .status,
              200);
    auto created = admin.upload({{"talk.mp4", "not really a video"}}, upload_fields());
    ASSERT_EQ(created.status, 200) << created.body.dump();
    job_id = created.body["jobs"][0]["id"];
    // The first engine must stop with exit code 0 before the second one opens the same data.
    EXPECT_EQ(engine.stop(), 0) << "SIGTERM ends the engine cleanly";
  }
  EngineProcess engine(dir.path() / "data");
  ApiClient admin(engine.port(), token);
  EXPECT_EQ(admin.get("/api/auth/me").body["user"]["email"], "ann@x.io");
  EXPECT_EQ(admin.get("/api/projects").body[0]["name"], "Канал");
  const auto job = admin.get("/api/jobs/" + job_id);
  EXPECT_EQ(job.body["status"], "queued");
  EXPECT_EQ(job.body["source_filename"], "talk.mp4");
  const auto settings = admin.get("/api/admin/settings").body;
  // The stored key is shown masked: only its first four and last four characters appear, around an
  // ellipsis.
  EXPECT_EQ(settings["openai_api_key"], "sk-t…abcd");
  EXPECT_EQ(settings["llm_provider"], "off");
}

}  // namespace
}  // namespace velmora::testing
