/*
 * Unit checks, with no server running, for the loopback Host check, the origin allow list, job
 * file name and extension rules, and parse_config. The parse_config tests check how flags,
 * environment and defaults layer, and that bad values are refused with ConfigError.
 */
#include <gtest/gtest.h>

#include "config/config.h"
#include "http/request_guard.h"
#include "jobs/job_files.h"

namespace velmora {
namespace {

TEST(LoopbackHost, AcceptsOnlyLoopbackNamesAndAddresses) {
  struct Case {
    const char* host;
    bool allowed;
  };
  // These cases expect a whole-name match with an optional all-digit port, and any 127.x.x.x
  // address to count. Suffixes such as ".evil.example", a port with letters, an empty host, and
  // any IPv6 host other than a bracketed ::1 with nothing after it are expected to be rejected.
  for (const auto& c : std::vector<Case>{{"localhost", true},
                                         {"localhost:8790", true},
                                         {"LOCALHOST:8790", true},
                                         {"127.0.0.1:8790", true},
                                         {"127.1.2.3", true},
                                         {"[::1]:8790", true},
                                         {"[::1]", true},
                                         {"", false},
                                         {"evil.example", false},
                                         {"localhost.evil.example", false},
                                         {"127.0.0.1.evil.example", false},
                                         {"10.0.0.1:8790", false},
                                         {"[::2]:8790", false},
                                         {"localhost:80x", false},
                                         {"[::1]junk", false}}) {
    EXPECT_EQ(http::is_loopback_host_header(c.host), c.allowed) << c.host;
  }
}

TEST(OriginPolicy, AllowsTheShellAndConfiguredOriginsOnly) {
  const http::OriginPolicy policy({"http://localhost:5173"});
  EXPECT_TRUE(policy.allows("velmora://localhost"));
  EXPECT_TRUE(policy.allows("http://localhost:5173"));
  EXPECT_FALSE(policy.allows("http://localhost:5174"));
  EXPECT_FALSE(policy.allows("null"));
  EXPECT_FALSE(policy.allows(""));
}

TEST(JobFileNames, PlainRelativeNamesOnly) {
  struct Case {
    const char* name;
    bool plain;
  };
  // A name counts as plain only if it is non-empty, relative and slash-separated with no empty,
  // "." or ".." component. That is why "thumbs//a.jpg" fails, and any backslash fails too.
  for (const auto& c : std::vector<Case>{{"final.mp4", true},
                                         {"audio/after.m4a", true},
                                         {"thumbs/0001.jpg", true},
                                         {"", false},
                                         {"/etc/passwd", false},
                                         {"../velmora.db", false},
                                         {"thumbs/../../secret.key", false},
                                         {"thumbs//a.jpg", false},
                                         {"./final.mp4", false},
                                         {"thumbs\\a.jpg", false}}) {
    EXPECT_EQ(jobs::JobFiles::is_plain_relative_name(c.name), c.plain) << c.name;
  }
}

TEST(SafeExtension, KeepsOnlyShortAlphanumericExtensions) {
  // The expected result is the text after the last dot, lowercased, so "Talk.MP4" gives "mp4". Any
  // name with no dot, or with a space or slash after its last dot, falls back to "bin".
  EXPECT_EQ(jobs::safe_extension("Talk.MP4"), "mp4");
  EXPECT_EQ(jobs::safe_extension("a.tar.gz"), "gz");
  EXPECT_EQ(jobs::safe_extension("noext"), "bin");
  EXPECT_EQ(jobs::safe_extension("x.m p4"), "bin");
  EXPECT_EQ(jobs::safe_extension("x./../y"), "bin");
  EXPECT_EQ(jobs::safe_extension("dir.d/file"), "bin");
}

// Gives parse_config a fixed environment instead of the process one, with absent names answering
// nullopt. The map is captured by copy, so the lookup stays valid after the argument is gone.
config::EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  };
}

TEST(Config, FlagsWinOverEnvironmentWhichWinsOverDefaults) {
  // With only HOME set, the defaults are no explicit hosts, port 8790 and a data folder under
  // HOME/.local/share.
  const auto defaults = config::parse_config({}, env_of({{"HOME", "/home/u"}}), "/ui");
  EXPECT_TRUE(defaults.hosts.empty());
  EXPECT_EQ(defaults.port, 8790);
  EXPECT_EQ(defaults.data_dir, "/home/u/.local/share/velmora-studio");
  EXPECT_EQ(defaults.ui_dir, "/ui");

  // XDG_DATA_HOME is expected to replace the HOME-based base, and VELMORA_ALLOW_ORIGINS to be
  // split on commas with the spaces around each entry trimmed.
  const auto env = env_of({{"HOME", "/home/u"},
                           {"XDG_DATA_HOME", "/xdg"},
                           {"VELMORA_PORT", "9000"},
                           {"VELMORA_ALLOW_ORIGINS", "http://a, http://b"}});
  const auto from_env = config::parse_config({}, env, "/ui");
  EXPECT_EQ(from_env.port, 9000);
  EXPECT_EQ(from_env.data_dir, "/xdg/velmora-studio");
  EXPECT_EQ(from_env.allow_origins, (std::vector<std::string>{"http://a", "http://b"}));

  // The flags beat the environment: port 0 replaces 9000, and --allow-origin replaces the
  // environment's list rather than adding to it. The "--port=0" form is accepted alongside
  // separate flag and value arguments.
  const auto flags = config::parse_config(
      {"--port=0", "--host", "0.0.0.0", "--data-dir", "/d", "--workers", "3", "--allow-origin",
       "http://c"},
      env, "/ui");
  EXPECT_EQ(flags.port, 0);
  EXPECT_EQ(flags.hosts, (std::vector<std::string>{"0.0.0.0"}));
  EXPECT_EQ(flags.data_dir, "/d");
  EXPECT_EQ(flags.workers, 3);
  EXPECT_EQ(flags.allow_origins, (std::vector<std::string>{"http://c"}));
}

TEST(Config, RefusesBadValuesWithAMessage) {
  const auto env = env_of({{"HOME", "/h"}});
  // Each of these must throw: a port over 65535, a port with letters, a negative worker count, a
  // non-boolean host-check, an unknown flag, and a flag missing its value.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--port", "70000"},
                                                               {"--port", "80a"},
                                                               {"--workers", "-1"},
                                                               {"--host-check", "maybe"},
                                                               {"--bogus"},
                                                               {"--port"}}) {
    EXPECT_THROW(config::parse_config(args, env, "/ui"), config::ConfigError) << args[0];
  }
  // --help does not throw; it sets show_help so the caller can print usage instead.
  EXPECT_TRUE(config::parse_config({"--help"}, env, "/ui").show_help);
}

}  // namespace
}  // namespace velmora
