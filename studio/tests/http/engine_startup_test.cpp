/*
 * Runs the real engine executable with settings that cannot work and expects each run to exit with
 * a nonzero status and an output that names the problem. It then expects --help to exit with
 * status zero and to list each flag and the data-folder environment variable. Each bad-settings
 * run goes through run_to_exit, which waits for the process to end on its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine_process.h"
#include "temp_dir.h"

namespace velmora::testing {
namespace {

TEST(EngineStartup, ClearErrorsForUnusableSettings) {
  TempDir dir;
  // A live instance holds a real port, so the "port taken" case gets a genuine conflict on that
  // same port.
  EngineProcess running(dir.path() / "first");
  std::filesystem::create_directories(dir.path() / "locked");
  ::chmod((dir.path() / "locked").c_str(), 0500);
  // Permission bits do not stop root, so the not-writable case is added only when the test runs as
  // another user.
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  std::vector<Case> cases = {
      {"port taken",
       {"--host", "127.0.0.1", "--port", std::to_string(running.port()), "--data-dir",
        (dir.path() / "second").string()},
       "in use"},
      {"bad port", {"--port", "http"}, "--port"},
      {"unknown flag", {"--colour", "red"}, "unknown option"},
      {"data folder is a file",
       {"--port", "0", "--host", "127.0.0.1", "--data-dir", "/dev/null"},
       "data folder"}};
  if (!root) {
    cases.push_back({"data folder not writable",
                     {"--port", "0", "--host", "127.0.0.1", "--data-dir",
                      (dir.path() / "locked/data").string()},
                     "data folder"});
  }
  for (const auto& c : cases) {
    const auto exit = EngineProcess::run_to_exit(c.args);
    EXPECT_NE(exit.status, 0) << c.what;
    EXPECT_NE(exit.output.find(c.message), std::string::npos) << c.what << ": " << exit.output;
  }
  const auto help = EngineProcess::run_to_exit({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* flag : {"--host", "--port", "--data-dir", "--ui-dir", "--workers",
                           "VELMORA_DATA_DIR", "--allow-origin"}) {
    EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace velmora::testing
