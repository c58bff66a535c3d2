/*
 * Tests the engine commands against a throwaway home folder. For each test the fixture points HOME
 * at a fresh folder whose .bash_profile puts a fake docker script first on PATH. The fake acts on
 * a mode file in the folder it runs in, so each test controls the outcome by the folder it passes
 * to start_engine. The tests cover how default_engine_path picks a folder, how home_folder reads
 * HOME, how start_engine reports output, errors and odd paths, and how the commands are reached
 * through a CommandChannel.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/engine_commands.hpp"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;
using channel::CommandResult;
using channel::Rejection;
using nlohmann::json;

void write_file(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  // The temporary ofstream writes and closes within this statement, and binary mode keeps the
  // bytes exact.
  std::ofstream(file, std::ios::binary) << content;
}

// A temporary HOME whose login profile puts a fake `docker` first on PATH.
class TemporaryHome : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each run and each test its own folder.
    home_ = fs::temp_directory_path() / ("velmora-home-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    // Any folder left over from an earlier run is cleared first.
    fs::remove_all(home_);
    fs::create_directories(home_);
    // The real HOME is remembered, if it is set, so TearDown can restore it or unset it.
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
    ::setenv("HOME", home_.c_str(), 1);
    // A login shell that reads this profile finds the fake in $HOME/bin before any real docker.
    write_file(home_ / ".bash_profile", "export PATH=\"$HOME/bin:$PATH\"\n");
    // The fake reads what to do from a file "mode" in the folder it was started in.
    write_file(home_ / "bin/docker",
               "#!/bin/sh\n"
               "case \"$(cat ./mode 2>/dev/null)\" in\n"
               "  fail) echo \"compose failed in $PWD\" >&2; exit 3 ;;\n"
               "  quiet) exit 0 ;;\n"
               "  bytes) printf 'ok \\377\\n'; exit 0 ;;\n"
               "  flood) head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 300000 /dev/zero | tr '\\0' o; exit 0 ;;\n"
               "  *) echo \"started in $PWD with $*\" ;;\n"
               "esac\n");
    // Modes: fail writes to stderr and exits 3, quiet prints nothing, bytes prints an invalid 0xFF
    // byte, flood writes 300000 bytes to each stream, and any other mode echoes its folder and
    // arguments. owner_all makes the script executable.
    fs::permissions(home_ / "bin/docker", fs::perms::owner_all);
  }

  void TearDown() override {
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
    else ::unsetenv("HOME");
    // Removing the folder also removes the fake and every engine folder made in the test.
    fs::remove_all(home_);
  }

  // Makes home/name with a compose file, plus a mode file when a mode is given. The empty default
  // leaves the fake echoing.
  std::string engine_folder(const std::string& name, const std::string& mode = "") {
    const fs::path folder = home_ / name;
    write_file(folder / "docker-compose.yml", "services: {}\n");
    if (!mode.empty()) write_file(folder / "mode", mode);
    return folder.string();
  }

  fs::path home_;
  std::optional<std::string> saved_home_;
};

using DefaultEnginePath = TemporaryHome;

TEST_F(DefaultEnginePath, FirstCandidateWithAComposeEntryWins) {
  const std::string longest = "Halvory/VideoEditor/VideoProcessingProduct/studio";
  // File and folder entries qualify, a link qualifies when it resolves, and a dangling link does
  // not.
  enum class Entry { file, folder, link, dangling_link };
  // Candidates are tried longest first: the Halvory path beats velmora/studio, which beats studio.
  // A compose path that is a folder or a working link counts, a dangling link is skipped, and a
  // capitalised Velmora is not a candidate.
  const struct {
    std::vector<std::pair<std::string, Entry>> entries;
    std::string expected_suffix;  // empty: no candidate qualifies
  } cases[] = {
      {{}, ""},
      {{{"studio", Entry::file}}, "/studio"},
      {{{"studio", Entry::file}, {"velmora/studio", Entry::file}}, "/velmora/studio"},
      {{{"studio", Entry::file}, {"velmora/studio", Entry::file}, {longest, Entry::file}}, "/" + longest},
      {{{"velmora/studio", Entry::folder}}, "/velmora/studio"},
      {{{longest, Entry::link}, {"studio", Entry::file}}, "/" + longest},
      {{{longest, Entry::dangling_link}, {"studio", Entry::file}}, "/studio"},
      {{{"Velmora/studio", Entry::file}}, ""},
  };
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(home_)) {
      // Each case starts from a home that holds only the fake and its profile.
      if (entry.path().filename() != "bin" && entry.path().filename() != ".bash_profile") fs::remove_all(entry);
    }
    for (const auto& [folder, kind] : c.entries) {
      const fs::path compose = home_ / folder / "docker-compose.yml";
      fs::create_directories(compose.parent_path());
      switch (kind) {
        case Entry::file: write_file(compose, "services: {}\n"); break;
        case Entry::folder: fs::create_directory(compose); break;
        // The link points at the existing profile, so it resolves.
        case Entry::link: fs::create_symlink(home_ / ".bash_profile", compose); break;
        case Entry::dangling_link: fs::create_symlink(home_ / "nowhere", compose); break;
      }
    }
    // An empty suffix means no folder qualifies, and then the function returns empty text.
    const std::string expected = c.expected_suffix.empty() ? "" : home_.string() + c.expected_suffix;
    EXPECT_EQ(default_engine_path(home_folder()), expected) << "case expecting " << c.expected_suffix;
  }
}

TEST_F(DefaultEnginePath, HomeIsEmptyTextWhenMissingOrNotUnicode) {
  ::unsetenv("HOME");
  // An unset HOME and a HOME with a byte that is not UTF-8 both give empty text, while a valid
  // non-ASCII HOME comes back unchanged.
  EXPECT_EQ(home_folder(), "");
  ::setenv("HOME", "/home/\xFF", 1);
  EXPECT_EQ(home_folder(), "");
  ::setenv("HOME", "/home/Олена", 1);
  EXPECT_EQ(home_folder(), "/home/Олена");
}

using StartEngine = TemporaryHome;

TEST_F(StartEngine, AnswersWithStandardOutputOrRejectsWithStandardError) {
  const std::string plain = engine_folder("studio");
  // The name mixes $HOME, backticks, ;, $() and a newline. The expected output shows the fake
  // reached that exact folder, and the checks after the loop show that no touch ran.
  const std::string literal = engine_folder("a $HOME `touch pwned` ; touch pwned\nb $(touch pwned)");
  const std::string spaced = engine_folder(" spaced ");
  const std::string failing = engine_folder("failing", "fail");
  const std::string quiet = engine_folder("quiet", "quiet");
  const std::string bytes = engine_folder("bytes", "bytes");
  // "twin's" runs in the "twins" folder made next, as its expected answer shows, and the following
  // test covers the case with no such folder.
  const std::string quoted_twin_target = engine_folder("twin's");
  engine_folder("twins");
  // Here docker-compose.yml is a folder, and start_engine still accepts it.
  fs::create_directories(home_ / "compose-as-folder/docker-compose.yml");

  // A zero exit answers with stdout, even when it is empty, and a non-zero exit rejects with
  // stderr. Invalid bytes become U+FFFD. Blank input, including no-break and ideographic spaces,
  // gets the prompt for a path. Surrounding spaces are not trimmed, ~ and $HOME are not expanded
  // and an embedded NUL is kept, so those inputs get the missing-compose message quoting the text
  // exactly as given.
  const struct {
    std::string path;
    CommandResult result;
  } cases[] = {
      {plain, json("started in " + plain + " with compose up -d\n")},
      {literal, json("started in " + literal + " with compose up -d\n")},
      {spaced, json("started in " + spaced + " with compose up -d\n")},
      {(home_ / "compose-as-folder").string(),
       json("started in " + (home_ / "compose-as-folder").string() + " with compose up -d\n")},
      {failing, Rejection{"compose failed in " + failing + "\n"}},
      {quiet, json("")},
      {bytes, json("ok \uFFFD\n")},
      {quoted_twin_target, json("started in " + (home_ / "twins").string() + " with compose up -d\n")},
      {"", Rejection{"Вкажіть шлях до папки studio з docker-compose.yml"}},
      {"   ", Rejection{"Вкажіть шлях до папки studio з docker-compose.yml"}},
      {"\t\u00A0\u3000\n", Rejection{"Вкажіть шлях до папки studio з docker-compose.yml"}},
      {" " + plain + " ", Rejection{"У « " + plain + " » немає docker-compose.yml"}},
      {"~/studio", Rejection{"У «~/studio» немає docker-compose.yml"}},
      {"$HOME/studio", Rejection{"У «$HOME/studio» немає docker-compose.yml"}},
      {plain + std::string("\0/x", 3), Rejection{"У «" + plain + std::string("\0/x", 3) + "» немає docker-compose.yml"}},
  };
  for (const auto& c : cases) EXPECT_EQ(start_engine(c.path), c.result) << testing::PrintToString(c.path);
  // Neither the temporary home nor the current folder may hold the file that the injected commands
  // would create.
  EXPECT_FALSE(fs::exists(home_ / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(StartEngine, FolderWithoutItsQuoteMissingRejectsWithBashError) {
  const std::string quoted = engine_folder("it's");
  // Without an "its" folder the run fails, and the rejection carries bash's error naming that
  // path.
  const CommandResult result = start_engine(quoted);
  ASSERT_TRUE(std::holds_alternative<Rejection>(result));
  const std::string& reason = std::get<Rejection>(result).reason;
  EXPECT_NE(reason.find((home_ / "its").string()), std::string::npos) << reason;
  EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
}

TEST_F(StartEngine, BothStreamsAreReadToTheEndWithoutStalling) {
  // The fake writes 300000 bytes to both stderr and stdout, and the answer must be the full
  // stdout, which needs both streams drained.
  const CommandResult result = start_engine(engine_folder("flood", "flood"));
  ASSERT_TRUE(std::holds_alternative<json>(result));
  EXPECT_EQ(std::get<json>(result).get<std::string>(), std::string(300000, 'o'));
}

TEST_F(StartEngine, ShellThatCannotStartIsReportedWithTheSystemError) {
  // The optional second argument names the shell to run. A missing one gives a rejection with the
  // system error text and its number.
  EXPECT_EQ(start_engine(engine_folder("studio"), (home_ / "no-bash").string()),
            CommandResult(Rejection{"Не вдалося виконати docker compose: No such file or directory (os error 2)"}));
}

TEST_F(StartEngine, RegisteredCommandsAnswerThroughTheChannel) {
  channel::CommandChannel channel;
  register_engine_commands(channel);
  const std::string folder = engine_folder("velmora/studio");
  // default_engine_path ignores its arguments and finds velmora/studio under the temporary home.
  EXPECT_EQ(channel.call("default_engine_path", {{"unused", true}}), CommandResult(json(folder)));
  EXPECT_EQ(channel.call("start_engine", {{"path", folder}}),
            CommandResult(json("started in " + folder + " with compose up -d\n")));
  EXPECT_EQ(channel.call("start_engine", json::object()),
            CommandResult(Rejection{"invalid args `path` for command `start_engine`: missing required key path"}));
  // stop_engine is not registered, so the channel rejects it as unknown.
  EXPECT_EQ(channel.call("stop_engine", json::object()), CommandResult(Rejection{"command stop_engine not found"}));
}

}  // namespace
}  // namespace velmora::engine
