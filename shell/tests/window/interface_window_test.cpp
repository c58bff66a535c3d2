/*
 * An end-to-end test of the real shell's sign-in and session handling against a fake engine API on
 * a loopback server, plus a check of how the shell fails without a display. The fake engine
 * accepts one fixed e-mail and password and hands out a token; its other routes answer 200 only
 * when that token comes as a bearer, and 401 otherwise. The test types the sign-in form with
 * xdotool and confirms that the dashboard polls /api/jobs with the token. It then restarts the
 * shell and expects the session to resume without a new sign-in.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/child_process.hpp"
#include "window/desktop_session.hpp"
#include "window/loopback_server.hpp"
#include "window/shell_environment.hpp"

namespace velmora::window_test {
namespace {

using nlohmann::json;

constexpr const char* email = "olena@example.com";
constexpr const char* password = "correct horse";
constexpr const char* token = "tok-olena";

// Sets the status and a JSON body together, so every fake route answers as JSON.
void answer(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

// The engine's API as far as signing in and the dashboard need it.
void serve_fake_engine(httplib::Server& routes) {
  const auto signed_in = [](const httplib::Request& request) {
    return request.get_header_value("Authorization") == std::string("Bearer ") + token;
  };
  // Wraps a fixed body into a handler; the body is captured by value, so each route keeps its own
  // copy.
  const auto for_user = [signed_in](json body) {
    return [signed_in, body](const httplib::Request& request, httplib::Response& response) {
      if (signed_in(request)) answer(response, 200, body);
      else answer(response, 401, {{"detail", "Потрібен вхід"}});
    };
  };
  routes.Post("/api/auth/login", [](const httplib::Request& request, httplib::Response& response) {
    const json body = json::parse(request.body, nullptr, false);
    if (body.value("email", "") == email && body.value("password", "") == password) {
      answer(response, 200, {{"token", token}});
    } else {
      answer(response, 400, {{"detail", "Невірний email або пароль"}});
    }
  });
  routes.Get("/api/auth/me", for_user({{"user", {{"email", email}, {"name", "Олена"}, {"role", "user"}}},
                                       {"usage", {{"minutes_used", 42}, {"minutes_limit", 300}}}}));
  // Two jobs, one in progress and one completed, give the dashboard something to show in the
  // screenshot.
  routes.Get("/api/jobs", for_user(json::array({
                              {{"id", "j2"}, {"title", "Подкаст, випуск 12"}, {"source_filename", "podcast-12.mp4"},
                               {"status", "transcribing"}, {"stage", "transcribing"}, {"message", "Розпізнаю мову"},
                               {"progress", 37}, {"duration_sec", 1810}},
                              {{"id", "j1"}, {"title", "Інтерв'ю з автором"}, {"source_filename", "interview.mp4"},
                               {"status", "completed"}, {"progress", 100}, {"duration_sec", 640},
                               {"final_duration_sec", 571}},
                          })));
  routes.Get("/api/projects", for_user(json::array()));
  routes.Get("/api/templates", for_user(json::array()));
}

bool is_request(const RecordedRequest& request, const std::string& method, const std::string& path) {
  return request.method == method && request.path == path;
}

TEST(InterfaceWindow, SignsInPollsTheEngineFromItsOriginAndResumesTheSessionAfterRestart) {
  ShellEnvironment environment("interface");
  LoopbackServer server(environment.media());
  serve_fake_engine(server.routes());
  VirtualDisplay display;
  // Only polls that carry the issued token count, so any request made before sign-in is ignored.
  const auto jobs_polls = [](const RecordedRequest& r) {
    return is_request(r, "GET", "/api/jobs") && r.authorization == std::string("Bearer ") + token;
  };
  {
    DesktopProgram shell(VELMORA_SHELL, environment.variables(display.name()));
    const std::string window = find_window(display, "Velmora Studio", 60s);
    ASSERT_FALSE(window.empty()) << "no window appeared";
    ASSERT_TRUE(wait_for_gold(display, 60s)) << "the sign-in screen did not appear";

    // The server field exists only when the page saw the marker; it starts with the default address.
    // A click on the page's empty top left corner leaves no field focused and starts the keyboard's
    // focus order at the top of the page: the two tabs, then the e-mail field, whatever the layout.
    // X keystrokes sent while the page is busy are sometimes lost, so a sign-in that went wrong is
    // typed again; the server must receive one correct sign-in.
    const auto is_login = [](const RecordedRequest& r) { return is_request(r, "POST", "/api/auth/login"); };
    const auto correct = [](const std::vector<RecordedRequest>& logins) {
      return !logins.empty() && json::parse(logins.back().body) == json({{"email", email}, {"password", password}});
    };
    std::vector<RecordedRequest> logins;
    // Up to three attempts; each one waits for one more login request than before, so a lost
    // keystroke shows up as a wrong last body and leads to another attempt.
    for (int attempt = 1; attempt <= 3 && !correct(logins); ++attempt) {
      display.xdotool({"windowfocus", "--sync", window});
      display.xdotool({"mousemove", "--window", window, "12", "60", "click", "1"});
      display.xdotool({"key", "--delay", "100", "Tab", "Tab", "Tab", "ctrl+a"});
      // "@" as a US keyboard types it: xdotool would otherwise remap a key code for it mid-typing.
      display.xdotool({"type", "--delay", "30", "olena"});
      display.xdotool({"key", "shift+2"});
      display.xdotool({"type", "--delay", "30", "example.com"});
      display.xdotool({"key", "--delay", "100", "Tab", "ctrl+a"});
      display.xdotool({"type", "--delay", "30", password});
      display.xdotool({"key", "--delay", "100", "Tab", "ctrl+a"});
      display.xdotool({"type", "--delay", "30", server.address()});
      display.xdotool({"key", "Return"});
      // If no new request arrives, the same list comes back, and the next attempt waits for the
      // same count again.
      logins = server.wait_for(logins.size() + 1, is_login, 30s);
    }
    ASSERT_FALSE(logins.empty()) << "the sign-in form did not reach the server";
    // Records in the test's XML output how many sign-ins the server saw, which shows how often
    // typing had to be repeated.
    RecordProperty("sign_in_attempts", static_cast<int>(logins.size()));
    EXPECT_EQ(json::parse(logins.back().body), json({{"email", email}, {"password", password}}));
    for (const auto& login : logins) EXPECT_EQ(login.origin, "velmora://localhost");

    // Two polls show the dashboard is polling, each from the application's origin.
    const auto polls = server.wait_for(2, jobs_polls, 30s);
    ASSERT_EQ(polls.size(), 2u);
    for (const auto& poll : polls) EXPECT_EQ(poll.origin, "velmora://localhost");
    // The screenshot goes to the folder named by VELMORA_TEST_OUTPUT so it can be inspected after
    // the run.
    display.screenshot(std::filesystem::path(VELMORA_TEST_OUTPUT) / "signed-in-window.png");

    display.xdotool({"key", "ctrl+w"});
    EXPECT_EQ(shell.wait_for_exit(30s), 0);
  }
  // Counts the requests seen so far, so that only those from the restarted shell are checked
  // below.
  const std::size_t requests_before_restart = server.requests().size();
  {
    DesktopProgram shell(VELMORA_SHELL, environment.variables(display.name()));
    // The count includes polls from the first run, so this waits for the total to reach three.
    const auto polls = server.wait_for(3, jobs_polls, 60s);
    ASSERT_EQ(polls.size(), 3u) << "the dashboard did not come back after the restart";
    const std::vector<RecordedRequest> all = server.requests();
    const std::vector after_restart(all.begin() + static_cast<long>(requests_before_restart), all.end());
    bool asked_who = false;
    for (const RecordedRequest& request : after_restart) {
      EXPECT_NE(request.path, "/api/auth/login") << "signed in again instead of resuming";
      // Resuming shows as a /api/auth/me call with the stored token and no login request.
      asked_who = asked_who || (is_request(request, "GET", "/api/auth/me") && request.authorization == std::string("Bearer ") + token);
    }
    EXPECT_TRUE(asked_who);

    display.xdotool({"windowfocus", "--sync", find_window(display, "Velmora Studio", 10s)});
    display.xdotool({"key", "ctrl+q"});
    EXPECT_EQ(shell.wait_for_exit(30s), 0);
  }
}

TEST(ShellStartup, WithoutADisplayEndsWithStatus101AndSaysWhy) {
  // env -i clears the environment, so there is no DISPLAY; echo prints the exit status the shell
  // returned, which must be 101.
  const auto run = engine::run_captured(
      {"/bin/sh", "-c", std::string("env -i HOME=/tmp '") + VELMORA_SHELL + "'; echo \"status $?\""});
  EXPECT_EQ(run.standard_output, "status 101\n");
  EXPECT_TRUE(run.standard_error.starts_with("error while running Velmora: ")) << run.standard_error;
}

}  // namespace
}  // namespace velmora::window_test
