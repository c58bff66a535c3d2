/*
 * Runs the whole engine in this process behind its HTTP API on an ephemeral loopback port and
 * drives the agent chat routes over real HTTP. The fixture gives each test its own data directory
 * and starts the listener on a separate thread. The destructor stops the listener, joins that
 * thread and then deletes the directory. The test sends a message that restores a cut pause and
 * checks the JSON history in the shape the interface reads. It then checks that each kind of
 * refused request gets the right status with a detail and adds nothing to that history.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/engine.h"
#include "http/api_server.h"

namespace velmora::agent {
namespace {

const char* const kPlan =
    R"({"segments":[{"id":"s1","start":3.0,"end":5.0,"label":"Пауза 2 с","kind":"pause","restored":false}]})";

// The whole engine in this process, serving on a free loopback port.
class AgentRoutes : public ::testing::Test {
 protected:
  AgentRoutes() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-routes-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the pattern buffer in place, so each test gets a new, empty
    // directory.
    config_.data_dir = mkdtemp(pattern.data());
    config_.workers = 0;
    app::prepare_data_dir(config_.data_dir);
    engine_ = std::make_unique<app::Engine>(config_);
    server_ = std::make_unique<http::ApiServer>(engine_->api(), http::ServerOptions{});
    // Port 0 lets the system choose a free port; bind returns the one chosen, and client()
    // connects to it.
    port_ = server_->bind({"127.0.0.1"}, 0);
    serving_ = std::thread([this] { server_->run(); });
  }

  ~AgentRoutes() override {
    // Stop comes before join so that the serving thread, which is inside run(), can finish and the
    // join can return; the directory is only deleted once nothing is serving from it.
    server_->stop();
    serving_.join();
    std::filesystem::remove_all(config_.data_dir);
  }

  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    // The listener starts on its own thread: wait, with a deadline, until it answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!c.Get("/api/auth/me") && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return c;
  }

  std::string sign_up(httplib::Client& c, const std::string& email) {
    const nlohmann::json account{{"email", email}, {"password", "password123"}, {"name", ""}};
    const auto res = c.Post("/api/auth/register", account.dump(), "application/json");
    return nlohmann::json::parse(res->body)["token"];
  }

  // The job is created as rendering, given the plan and a result, and then completed, so chat
  // requests find a finished job with one cut pause from 3.0 to 5.0 seconds that 0:04 falls
  // inside.
  void add_finished_job(const std::string& id, int64_t owner) {
    store::JobRecord job;
    job.id = id;
    job.user_id = owner;
    job.source_filename = "talk.mp4";
    job.source_name = "source.mp4";
    job.status = "rendering";
    job.output_target = "youtube";
    job.template_id = "youtube_longform";
    engine_->job_store().create({job});
    engine_->job_store().write_outputs(id, {kPlan, R"({"original_duration":20})", std::nullopt, std::nullopt, 18.0});
    engine_->job_store().complete(id, "Готово");
  }

  config::Config config_;
  std::unique_ptr<app::Engine> engine_;
  std::unique_ptr<http::ApiServer> server_;
  int port_ = 0;
  std::thread serving_;
};

TEST_F(AgentRoutes, ChatRecordsTravelAsTheInterfaceReadsThem) {
  auto c = client();
  const std::string ann = sign_up(c, "ann@example.com");
  const std::string bob = sign_up(c, "bob@example.com");
  add_finished_job("j1", 1);  // Ann registered first into an empty store
  const httplib::Headers as_ann{{"Authorization", "Bearer " + ann}};
  const httplib::Headers as_bob{{"Authorization", "Bearer " + bob}};

  const auto sent = c.Post("/api/jobs/j1/agent", as_ann, R"({"message":"поверни паузу на 0:04"})", "application/json");
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200) << sent->body;
  const auto answer = nlohmann::json::parse(sent->body);
  // The user asked only for a restore, but the service appends rerender to the applied actions
  // whenever a render is implied.
  EXPECT_EQ(answer["applied"], nlohmann::json({"restore_segments", "rerender"}));
  EXPECT_TRUE(answer["reply"].get<std::string>().starts_with("Повернув 1 фрагмент")) << answer["reply"];

  const auto history = nlohmann::json::parse(c.Get("/api/jobs/j1/agent", as_ann)->body);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["role"], "user");
  EXPECT_EQ(history[0]["content"], "поверни паузу на 0:04");
  EXPECT_EQ(history[0]["actions"], nlohmann::json::array());
  EXPECT_EQ(history[1]["role"], "assistant");
  EXPECT_EQ(history[1]["content"], answer["reply"]);
  EXPECT_EQ(history[1]["actions"], nlohmann::json::parse(R"([{"type":"restore_segments"},{"type":"rerender"}])"));
  // Every stored message, from the user and from the assistant, carries an id and a non-empty
  // created_at.
  for (const auto& message : history) {
    EXPECT_TRUE(message.contains("id"));
    EXPECT_FALSE(message["created_at"].get<std::string>().empty());
  }

  // Each refusal must still answer with JSON carrying a non-empty detail; the job belongs to
  // someone else in one case and returns 404, the same status a missing job gets.
  const struct {
    const char* name;
    httplib::Headers headers;
    const char* body;
    int status;
  } refusals[] = {
      {"no token", {}, R"({"message":"перерендер"})", 401},
      {"someone else's job", as_bob, R"({"message":"перерендер"})", 404},
      {"message not text", as_ann, R"({"message":5})", 400},
      {"message missing", as_ann, R"({})", 400},
      {"body not JSON", as_ann, "поверни", 400},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto res = c.Post("/api/jobs/j1/agent", r.headers, r.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, r.status);
    EXPECT_FALSE(nlohmann::json::parse(res->body).value("detail", "").empty());
  }
  EXPECT_EQ(c.Get("/api/jobs/j1/agent", as_bob)->status, 404);
  // None of the refused posts stored an exchange, so Ann's history still holds only the first two
  // messages.
  EXPECT_EQ(nlohmann::json::parse(c.Get("/api/jobs/j1/agent", as_ann)->body).size(), 2u);
}

}  // namespace
}  // namespace velmora::agent
