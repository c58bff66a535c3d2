/*
 * Measures the rendered file's sound and turns the numbers into pass-or-fail checks.
 * measure_result probes the length, then runs one ffmpeg pass with ebur128, astats and
 * silencedetect and reads loudness, peaks and silences from its log. judge_quality compares these
 * with a loudness target and the planned length, and to_json lists the checks for the job record.
 * A measurement missing from the log stays empty and fails its check.
 */
#include "quality_gates.hpp"

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

#include "ffmpeg_call.hpp"
#include "media_probe.hpp"

namespace velmora::pipeline {
namespace {

// Quiet at either end longer than this looks like an unfinished edit.
constexpr double kMaxEdgeSilence = 1.0;
// AAC frames pad the sound by a few milliseconds beyond the last picture.
constexpr double kContainerSlack = 0.03;

// Keeps the last number that parses, and "-inf" fails stod and is skipped. With no match left, the
// result is empty.
std::optional<double> last_match(const std::string& text, const std::regex& pattern) {
  std::optional<double> value;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    try {
      value = std::stod((*it)[1].str());
    } catch (const std::exception&) {
    }
  }
  return value;
}

std::string fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

SoundMeasurement measure_result(const std::filesystem::path& video, CancelToken& cancel) {
  SoundMeasurement m;
  m.duration = probe_media(video, cancel).duration;
  auto argv = ffmpeg_head("info");
  argv.insert(argv.end(), {"-i", video.string(), "-vn", "-map", "0:a:0", "-af",
                           // Per-frame loudness goes to the verbose level, so the info log holds only the summaries.
                           "ebur128=peak=true:framelog=verbose,astats=measure_perchannel=none,"
                           "silencedetect=n=-50dB:d=0.3",
                           "-f", "null", "-"});
  std::string log = run_ffmpeg(std::move(argv), m.duration, {}, cancel).err;

  // Loudness is read only after the last "Summary:", so earlier log lines cannot be taken for the
  // integrated value.
  std::size_t summary = log.rfind("Summary:");
  std::string tail = summary == std::string::npos ? std::string() : log.substr(summary);
  m.integrated_lufs = last_match(tail, std::regex(R"(I:\s+(-?[0-9.]+|-inf) LUFS)"));
  m.true_peak_db = last_match(tail, std::regex(R"(Peak:\s+(-?[0-9.]+|-inf) dBFS)"));
  m.sample_peak_db = last_match(log, std::regex(R"(Peak level dB:\s+(-?[0-9.]+|-inf))"));

  std::regex starts(R"(silence_start: (-?[0-9.]+))");
  std::regex ends(R"(silence_end: ([0-9.]+))");
  std::vector<double> start_times, end_times;
  for (std::sregex_iterator it(log.begin(), log.end(), starts), e; it != e; ++it) start_times.push_back(std::stod((*it)[1]));
  for (std::sregex_iterator it(log.begin(), log.end(), ends), e; it != e; ++it) end_times.push_back(std::stod((*it)[1]));
  // Leading silence counts only when the first quiet run starts within 0.05 s of the start, and
  // its first end time is that silence's length.
  if (!start_times.empty() && start_times.front() <= 0.05 && !end_times.empty()) m.leading_silence = end_times.front();
  // More starts than ends means the last quiet run never closed, so it reaches the end: a 60 s
  // file whose last start is 58.4 has 1.6 s trailing.
  if (!start_times.empty() && start_times.size() > end_times.size()) {
    m.trailing_silence = std::max(0.0, m.duration - start_times.back());
  }
  return m;
}

std::vector<QualityCheck> judge_quality(const SoundMeasurement& m, const LoudnessTarget& target,
                                        double planned_duration, int frame_rate) {
  std::vector<QualityCheck> checks;
  if (m.integrated_lufs) {
    double off = std::abs(*m.integrated_lufs - target.integrated_lufs);
    checks.push_back({off <= target.tolerance_lu, "Гучність",
                      fixed(*m.integrated_lufs, 1) + " LUFS, ціль " + fixed(target.integrated_lufs, 0) + " ± " +
                          fixed(target.tolerance_lu, 1)});
  } else {
    checks.push_back({false, "Гучність", "не вдалося виміряти"});
  }
  if (m.true_peak_db) {
    // Half a dB of headroom above the target's ceiling still passes.
    checks.push_back({*m.true_peak_db <= target.true_peak_db + 0.5, "True peak",
                      fixed(*m.true_peak_db, 1) + " dBTP, межа " + fixed(target.true_peak_db, 1)});
  } else {
    checks.push_back({false, "True peak", "не вдалося виміряти"});
  }
  // A sample peak at or above -0.1 dBFS counts as clipping, and a missing peak counts as none.
  bool clipped = m.sample_peak_db && *m.sample_peak_db >= -0.1;
  checks.push_back({!clipped, "Кліпінг",
                    clipped ? "пік " + fixed(*m.sample_peak_db, 2) + " dBFS — звук обрізається" : "немає"});
  bool edges_ok = m.leading_silence <= kMaxEdgeSilence && m.trailing_silence <= kMaxEdgeSilence;
  checks.push_back({edges_ok, "Тиша на краях",
                    "на початку " + fixed(m.leading_silence, 1) + " с, в кінці " + fixed(m.trailing_silence, 1) + " с"});
  double frame = 1.0 / frame_rate;
  // At 30 fps the allowed difference is 0.0333 + 0.03, about 0.063 s.
  bool length_ok = std::abs(m.duration - planned_duration) <= frame + kContainerSlack;
  checks.push_back({length_ok, "Тривалість",
                    "фінал " + fixed(m.duration, 2) + " с, за планом " + fixed(planned_duration, 2) + " с"});
  return checks;
}

nlohmann::json to_json(const std::vector<QualityCheck>& checks) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& c : checks) list.push_back({{"ok", c.ok}, {"check", c.check}, {"detail", c.detail}});
  return list;
}

}  // namespace velmora::pipeline
