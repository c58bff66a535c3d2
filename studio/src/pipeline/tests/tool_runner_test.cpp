/*
 * Checks run_tool and run_ffmpeg against real child processes: both pipes are drained together,
 * failures come back as typed errors, ffmpeg progress lines are parsed out of the error text, and
 * cancelling kills the whole process group. live_members scans /proc to count processes in a group
 * that are not zombies, and group_gone_by polls it until a deadline. This lets the cancel test
 * prove that helper processes died, not only the group leader.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <future>
#include <thread>

#include "pipeline/cancel_token.hpp"
#include "pipeline/ffmpeg_call.hpp"
#include "pipeline/pipeline_error.hpp"
#include "pipeline/tool_runner.hpp"

namespace velmora::pipeline {
namespace {

// Killed helpers are re-parented to init, which may reap them late; a zombie runs nothing.
int live_members(pid_t group) {
  int live = 0;
  // Entries that are not processes have no readable stat file, so getline fails and they are
  // skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name in parentheses may itself contain spaces or ')', so parsing starts after
    // the last ')'. The +2 skips ") " to reach the state, parent and group fields.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 2));
    char state = 0;
    long parent = 0, pgrp = 0;
    fields >> state >> parent >> pgrp;
    // 'Z' marks a zombie and 'X' a dead process; neither can run anything.
    if (pgrp == group && state != 'Z' && state != 'X') ++live;
  }
  return live;
}

// It yields instead of sleeping, so it returns as soon as the group is empty.
bool group_gone_by(pid_t group, std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    if (live_members(group) == 0) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(ToolRunner, ReadsBothPipesAtOnceWithoutStalling) {
  // Each stream alone overflows a pipe buffer several times, so reading one after the other would hang.
  ToolCall call;
  // Four rounds of 200000 bytes give stdout 800000 'o' characters. Stderr gets the same with no
  // newline, so StderrSink keeps only a bounded tail of 131072 bytes, which is why stderr is
  // checked against a lower bound only.
  call.argv = {"sh", "-c", "i=0; while [ $i -lt 4 ]; do head -c 200000 /dev/zero | tr '\\0' o; "
                           "head -c 200000 /dev/zero | tr '\\0' e >&2; i=$((i+1)); done"};
  ToolOutput out = run_tool(call);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.out.size(), 800000u);
  EXPECT_GT(out.err.size(), 100000u);
}

// Each case names the expected error kind and a phrase from the tool's own stderr. An empty phrase
// is found at position 0 of any message.
TEST(ToolRunner, FailuresAreTypedAndCarryTheToolsOwnWords) {
  struct Case {
    std::vector<std::string> argv;
    PipelineErrc kind;
    std::string tool_words;
  };
  const std::vector<Case> cases{
      {{"sh", "-c", "echo 'Invalid data found when processing input' >&2; exit 1"}, PipelineErrc::tool_failed,
       "Invalid data found"},
      {{"ffmpeg", "-hide_banner", "-i", "/nonexistent/input.mp4", "-f", "null", "-"}, PipelineErrc::tool_failed,
       "No such file"},
      {{"velmora-no-such-program"}, PipelineErrc::tool_missing, ""},
  };
  for (const auto& c : cases) {
    ToolCall call;
    call.argv = c.argv;
    try {
      run_tool(call);
      ADD_FAILURE() << c.argv[0] << " did not fail";
    } catch (const PipelineError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.argv[0];
      EXPECT_NE(e.tool_message().find(c.tool_words), std::string::npos) << e.tool_message();
      EXPECT_FALSE(e.user_message().empty());
    }
  }
}

// The test expects run_ffmpeg, given a 4 s duration, to turn ffmpeg's progress report into
// non-decreasing fractions ending at exactly 1.0. It also expects the key=value lines to go to the
// callback rather than into the error text.
TEST(ToolRunner, ProgressReportIsParsedAndKeptOutOfTheErrorText) {
  std::vector<double> fractions;
  CancelToken cancel;
  auto argv = ffmpeg_head();
  argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=d=4", "-f", "null", "-"});
  ToolOutput out = run_ffmpeg(argv, 4.0, [&](double f) { fractions.push_back(f); }, cancel);
  ASSERT_FALSE(fractions.empty());
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
  EXPECT_EQ(out.err.find("out_time_us="), std::string::npos);
}

TEST(ToolRunner, CancelKillsTheWholeProcessGroupAtOnce) {
  // The shell prints its pid (the group id), leaves a helper in the group, then becomes ffmpeg.
  CancelToken cancel;
  std::promise<pid_t> started;
  ToolCall call;
  // exec makes ffmpeg keep the shell's pid, so the group id equals the printed pid while the
  // backgrounded sleep stays in the group.
  call.argv = {"sh", "-c", "echo $$; sleep 600 & exec ffmpeg -hide_banner -nostdin -f lavfi -i sine=d=3600 -f null -"};
  call.cancel = &cancel;
  bool announced = false;
  call.on_stdout = [&](std::string_view chunk) {
    // Only the first stdout chunk is used; std::stoi stops at the newline after the pid. Because
    // on_stdout is set, stdout is not collected.
    if (!announced) started.set_value(std::stoi(std::string(chunk)));
    announced = true;
  };
  // run_tool blocks until the child ends, so it runs on another thread while this one cancels.
  auto running = std::async(std::launch::async, [&] { return run_tool(call); });
  pid_t group = started.get_future().get();
  // Without a live member at this point, group_gone_by would pass trivially.
  ASSERT_GE(live_members(group), 1);

  auto cancelled_at = std::chrono::steady_clock::now();
  cancel.cancel();
  try {
    running.get();
    FAIL() << "cancelled run returned normally";
  } catch (const PipelineError& e) {
    EXPECT_EQ(e.kind(), PipelineErrc::cancelled);
  }
  // The one-second deadline, measured from the cancel, shows that the kill does not wait for the
  // 600 s sleep or the hour-long sine input.
  EXPECT_TRUE(group_gone_by(group, cancelled_at + std::chrono::seconds(1)));
}

// run_tool_unchecked checks the token after resolving the program but before forking, so an
// already cancelled token throws without starting a process.
TEST(ToolRunner, CancelBeforeStartRunsNothing) {
  CancelToken cancel;
  cancel.cancel();
  ToolCall call;
  call.argv = {"sh", "-c", "exit 0"};
  call.cancel = &cancel;
  EXPECT_THROW(run_tool(call), PipelineError);
}

}  // namespace
}  // namespace velmora::pipeline
