#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/child_process.hpp"
#include "window/desktop_session.hpp"
#include "window/loopback_server.hpp"
#include "window/shell_environment.hpp"

namespace velmora::window_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void write_file(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  // Binary mode keeps the content byte for byte; the temporary stream is flushed and closed at the
  // end of the statement.
  std::ofstream(file, std::ios::binary) << content;
}

bool is_post_to(const RecordedRequest& request, const std::string& path) {
  return request.method == "POST" && request.path == path;
}

// The window with a test page that calls both commands, reloads itself, plays a video and
// downloads a file, all reported to a loopback server.
class FixtureWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Puts $HOME/bin first on PATH for anything that reads this profile, so the fake docker and
    // browser scripts are found before system ones.
    write_file(environment_.home() / ".bash_profile", "export PATH=\"$HOME/bin:$PATH\"\n");
    // The fake engine start waits until the page has shown that other calls still get answers.
    write_file(environment_.home() / "bin/docker",
               "#!/bin/sh\n"
               "while [ ! -e \"$HOME/release\" ]; do sleep 0.05; done\n"
               "rm -f \"$HOME/release\"\n"
               "echo \"started in $PWD with $*\"\n");
    // owner_all makes the script executable; without it, running it would fail.
    fs::permissions(environment_.home() / "bin/docker", fs::perms::owner_all);
    // The system browser: the default handler of web addresses, noting each address it is given.
    write_file(environment_.home() / "bin/browser", "#!/bin/sh\necho \"$1\" >> \"$HOME/opened\"\n");
    fs::permissions(environment_.home() / "bin/browser", fs::perms::owner_all);
    write_file(environment_.root() / "data/applications/test-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + (environment_.home() / "bin/browser").string() +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    write_file(environment_.root() / "config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/http=test-browser.desktop\n"
               "x-scheme-handler/https=test-browser.desktop\n");
    write_file(environment_.media() / "new-window.html", "<!doctype html><title>outside</title>");
    write_file(environment_.media() / "same-window.html", "<!doctype html><title>outside</title>");
    // The engine folder only needs a compose file to exist; the fake docker script never reads it.
    write_file(engine_folder_ + "/docker-compose.yml", "services: {}\n");
    write_file(environment_.media() / "captions.srt", "1\n00:00:00,000 --> 00:00:01,000\nПривіт\n");
    const auto ffmpeg = engine::run_captured(
        {"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-f",
         "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
         "-movflags", "+faststart", (environment_.media() / "clip.mp4").string()});
    // The clip is 320 pixels wide, which the playback report checks; if encoding fails, the test
    // stops here with ffmpeg's error text.
    ASSERT_TRUE(ffmpeg.exited_zero) << ffmpeg.standard_error;

    server_.routes().Post("/starting", [this](const httplib::Request&, httplib::Response& response) {
      // Creating the release file lets the blocked docker script finish, so the start command
      // resolves only after the page has posted /starting.
      write_file(environment_.home() / "release", "");
      response.set_content("{}", "application/json");
    });
    for (const char* path : {"/report", "/edited"}) {
      server_.routes().Post(path, [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
      });
    }
  }

  json report(std::size_t index) {
    const auto reports =
        server_.wait_for(index + 1, [](const RecordedRequest& r) { return is_post_to(r, "/report"); }, 90s);
    if (reports.size() <= index) return json();
    return json::parse(reports[index].body);
  }

  void expect_full_report(const json& report, bool reloaded, int counter) {
    // These rejection texts must match the shell's error messages exactly, including the command
    // and key names.
    const json rejected_path_key = {{"rejected", "invalid args `path` for command `start_engine`: missing required key path"}};
    const std::pair<const char*, json> expected[] = {
        {"markerBeforePageScripts", true},
        {"markerInModule", true},
        {"reloaded", reloaded},
        {"secureContext", true},
        {"origin", "velmora://localhost"},
        {"counter", counter},
        {"defaultEnginePath", {{"resolved", engine_folder_}}},
        {"missingPath", rejected_path_key},
        {"numberPath", {{"rejected", "invalid args `path` for command `start_engine`: expected a string, got number"}}},
        {"unknownCommand", {{"rejected", "command stop_engine not found"}}},
        {"blankPath", {{"rejected", "Вкажіть шлях до папки studio з docker-compose.yml"}}},
        {"answerWhileStarting", {{"resolved", engine_folder_}}},
        {"started", {{"resolved", "started in " + engine_folder_ + " with compose up -d\n"}}},
        {"playback", {{"playing", true}, {"width", 320}}},
    };
    // A missing key reads as null and so fails against its expected value, and the message names
    // the key.
    for (const auto& [key, value] : expected) EXPECT_EQ(report.value(key, json()), value) << key;
  }

  ShellEnvironment environment_{"fixture"};
  // Declared after environment_, so home() is ready when this initialiser runs, because members
  // are initialised in declaration order.
  std::string engine_folder_ = (environment_.home() / "velmora/studio").string();
  LoopbackServer server_{environment_.media()};
  // Declared last, so the display is destroyed first, before the server and the environment.
  VirtualDisplay display_;
};

TEST_F(FixtureWindow, PageReachesTheShellAndTheServerAndKeepsItsStorage) {
  {
    DesktopProgram shell(VELMORA_FIXTURE_SHELL, environment_.variables(display_.name()));
    const std::string window = find_window(display_, "Velmora Studio", 60s);
    ASSERT_FALSE(window.empty()) << "no window appeared";
    const Size opened = window_size(display_, window);
    EXPECT_EQ(opened.width, 1320);
    EXPECT_EQ(opened.height, 860);

    const Size minimum = display_.minimum_size(window);
    EXPECT_EQ(minimum.width, 900);
    EXPECT_GE(minimum.height, 620);  // the page's 620 plus the menu bar

    ASSERT_TRUE(wait_for_gold(display_, 60s)) << "the page did not finish loading";
    display_.xdotool({"windowfocus", "--sync", window});
    // Types the loopback address into the focused field of the page; the reports below depend on
    // it.
    display_.xdotool({"type", "--delay", "20", server_.address()});
    display_.xdotool({"key", "Return"});

    expect_full_report(report(0), false, 0);
    // The second report comes from the page reloading itself in the same run, so reloaded is true
    // and the counter has gone up to 1.
    expect_full_report(report(1), true, 1);
    EXPECT_TRUE(wait_until([&] { return fs::exists(environment_.downloads() / "captions.srt"); }, 30s))
        << "the linked file was not saved into the download folder";

    // Edit shortcuts work in the page's text fields; zoom shortcuts do nothing.
    display_.xdotool({"type", "--delay", "20", "abc"});
    // Select all and cut empty the first field, Tab moves on, and two pastes leave "abcabc" in the
    // next field; the zoom keys must leave zoom at 1.
    display_.xdotool({"key", "--delay", "50", "ctrl+a", "ctrl+x", "Tab", "ctrl+v", "ctrl+v", "ctrl+plus",
                      "ctrl+equal", "ctrl+minus", "Return"});
    const auto edited =
        server_.wait_for(1, [](const RecordedRequest& r) { return is_post_to(r, "/edited"); }, 30s);
    ASSERT_EQ(edited.size(), 1u);
    const json fields = json::parse(edited[0].body);
    EXPECT_EQ(fields["server"], "");
    EXPECT_EQ(fields["note"], "abcabc");
    EXPECT_EQ(fields["zoom"], 1);

    // Outside addresses, from window.open() and from a navigation, go to the system browser.
    display_.xdotool({"mousemove", "--window", window, "200", "500", "click", "1"});
    const auto opened_in_browser = [&] {
      std::ifstream in(environment_.home() / "opened");
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return all;
    };
    EXPECT_TRUE(wait_until(
        [&] {
          const std::string opened = opened_in_browser();
          return opened.find("/media/new-window.html") != std::string::npos &&
                 opened.find("/media/same-window.html") != std::string::npos;
        },
        30s))
        << "opened in the browser: " << opened_in_browser();
    display_.xdotool({"key", "Return"});
    // The count of two includes the earlier post, so one more post must come from the page that
    // stayed in place.
    EXPECT_EQ(server_.wait_for(2, [](const RecordedRequest& r) { return is_post_to(r, "/edited"); }, 30s).size(), 2u)
        << "the application page did not stay in place";

    display_.xdotool({"key", "ctrl+w"});
    // ctrl+w must close the window and end the shell with status 0 before the second run reuses
    // its storage.
    EXPECT_EQ(shell.wait_for_exit(30s), 0);
  }
  {
    DesktopProgram shell(VELMORA_FIXTURE_SHELL, environment_.variables(display_.name()));
    // Counter 2 with reloaded false shows that the restarted page kept what the first run stored.
    expect_full_report(report(2), false, 2);
    const std::string window = find_window(display_, "Velmora Studio", 30s);
    display_.xdotool({"windowfocus", "--sync", window});
    display_.xdotool({"key", "ctrl+q"});
    EXPECT_EQ(shell.wait_for_exit(30s), 0);
  }
  for (const RecordedRequest& request : server_.requests()) {
    if (request.method == "POST") {
      // Every POST from both runs must carry the application's origin.
      EXPECT_EQ(request.origin, "velmora://localhost") << request.path;
    }
  }
}

}  // namespace
}  // namespace velmora::window_test
