/*
 * Builds small synthetic recordings with ffmpeg's generated sources and measures them back for
 * tests. make_recording turns a list of pieces (tone over white, or silence over black) into one
 * filter graph, then picks encoders by container. detect_silences and detect_black run an ffmpeg
 * analysis filter into the null muxer and use ranges to parse start and end pairs out of its
 * stderr. stream_lengths reads stream durations from ffprobe's JSON, and TempFolder gives each
 * test its own scratch directory that is removed when the object is destroyed. Every tool runs
 * through run_tool, so a failing tool throws instead of returning.
 */
#include "test_media.hpp"

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <regex>

#include <nlohmann/json.hpp>

#include "pipeline/tool_runner.hpp"

namespace velmora::pipeline::testing {
namespace {

// std::to_string prints six decimal places, so 1.5 becomes "1.500000".
std::string num(double v) { return std::to_string(v); }

// Pulls (start, end) pairs out of an ffmpeg log. For blackdetect both values sit on one line and
// are captured together. For other keys, starts and ends are collected in two passes and paired by
// index, and a start with no matching end gets -1. For example, starts {1.0, 5.0} with ends {2.0}
// give {(1, 2), (5, -1)}.
std::vector<std::pair<double, double>> ranges(const std::string& log, const std::string& start_key,
                                              const std::string& end_key) {
  std::vector<std::pair<double, double>> out;
  // The lazy [^\n]*? keeps the start and the end on the same line. Only the start value may carry
  // a minus sign.
  std::regex pair_re(start_key + R"(:\s*(-?[0-9.]+))" + R"([^\n]*?)" + end_key + R"(:\s*([0-9.]+))");
  std::regex start_re(start_key + R"(:\s*(-?[0-9.]+))");
  std::regex end_re(end_key + R"(:\s*([0-9.]+))");
  if (start_key == "black_start") {
    for (std::sregex_iterator it(log.begin(), log.end(), pair_re), e; it != e; ++it) {
      out.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return out;
  }
  std::vector<double> starts, ends;
  for (std::sregex_iterator it(log.begin(), log.end(), start_re), e; it != e; ++it) starts.push_back(std::stod((*it)[1]));
  for (std::sregex_iterator it(log.begin(), log.end(), end_re), e; it != e; ++it) ends.push_back(std::stod((*it)[1]));
  // Pairing by index relies on the log listing the ends in the same order as the starts.
  for (std::size_t i = 0; i < starts.size(); ++i) out.emplace_back(starts[i], i < ends.size() ? ends[i] : -1);
  return out;
}

// The analysis filters report on stderr while the picture and sound go to the null muxer, so
// stderr is the result. A non-zero exit throws inside run_tool.
std::string run_analysis(const std::vector<std::string>& argv) {
  ToolCall call;
  call.argv = argv;
  return run_tool(call).err;
}

}  // namespace

void make_recording(const std::filesystem::path& file, const std::vector<Piece>& pieces, Container container) {
  // Audio-only containers get no picture chain, and mp4_without_audio gets no sound chain.
  const bool audio_only = container == Container::wav || container == Container::mp3 || container == Container::m4a;
  const bool with_audio = container != Container::mp4_without_audio;
  std::string graph;
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& p = pieces[i];
    std::string n = std::to_string(i);
    if (!audio_only) {
      // Each piece gets its own labelled source. For example, piece 0 with a 2 s tone yields
      // "color=c=white:s=160x120:r=30:d=2.000000,format=yuv420p[v0];".
      graph += "color=c=" + std::string(p.tone ? "white" : "black") + ":s=160x120:r=30:d=" + num(p.seconds) +
               ",format=yuv420p[v" + n + "];";
      joined += "[v" + n + "]";
    }
    if (with_audio) {
      // anullsrc has no length of its own, so atrim cuts it to the piece's duration.
      graph += p.tone ? "sine=f=440:sample_rate=48000:d=" + num(p.seconds) + ",volume=0.3[a" + n + "];"
                      : "anullsrc=r=48000:cl=mono,atrim=duration=" + num(p.seconds) + "[a" + n + "];";
      joined += "[a" + n + "]";
    }
  }
  // The labels are joined per piece, picture then sound, which is the segment order concat reads.
  // Two pieces in mp4 give "[v0][a0][v1][a1]concat=n=2:v=1:a=1[v][a]".
  graph += joined + "concat=n=" + std::to_string(pieces.size()) + ":v=" + (audio_only ? "0" : "1") +
           ":a=" + (with_audio ? "1" : "0");
  std::string outputs = (audio_only ? "" : "[v]");
  outputs += with_audio ? "[a]" : "";
  graph += outputs;
  // webm always has sound, so the last three characters of the graph are the "[a]" label, which is
  // rerouted through asetnsamples.
  if (container == Container::webm) {
    // Opus takes frames of exactly 20 ms.
    graph.replace(graph.size() - 3, 3, "[ac];[ac]asetnsamples=n=960[a]");
  }
  // For vfr_mp4 the outputs are "[v][a]". The picture is sent through mpdecimate, which drops
  // repeated frames of the solid colours so that frame timing becomes uneven; max=15 caps how many
  // frames in a row it may drop.
  if (container == Container::vfr_mp4) {
    graph.replace(graph.size() - outputs.size(), outputs.size(), "[vc][a];[vc]mpdecimate=max=15[v]");
  }

  // -nostdin stops ffmpeg from reading the terminal, -y overwrites an existing file, and -loglevel
  // error keeps stderr to errors only.
  std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                "-filter_complex", graph};
  if (!audio_only) argv.insert(argv.end(), {"-map", "[v]"});
  if (with_audio) argv.insert(argv.end(), {"-map", "[a]"});
  switch (container) {
    case Container::mp4:
    case Container::mov:
    case Container::mp4_without_audio:
      argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
      break;
    case Container::vfr_mp4:
      // -fps_mode vfr keeps the decimated timestamps rather than duplicating frames back to a
      // constant rate.
      argv.insert(argv.end(), {"-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
      break;
    case Container::mkv:
      argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"});
      break;
    case Container::webm:
      argv.insert(argv.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"});
      break;
    case Container::wav: argv.insert(argv.end(), {"-c:a", "pcm_s16le"}); break;
    case Container::mp3: argv.insert(argv.end(), {"-c:a", "libmp3lame"}); break;
    case Container::m4a: argv.insert(argv.end(), {"-c:a", "aac"}); break;
  }
  // The output path comes last, and ffmpeg picks the muxer from its extension.
  argv.push_back(file.string());
  ToolCall call;
  call.argv = argv;
  // The output is not needed; a failed encode throws from run_tool.
  run_tool(call);
}

// The folder name combines the process id with a random number, so parallel test processes and
// several folders in one process do not collide.
TempFolder::TempFolder() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("velmora-pipeline-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

// Only the first audio stream is analysed, and sound below -50 dB that lasts at least min_seconds
// counts as silence.
std::vector<std::pair<double, double>> detect_silences(const std::filesystem::path& file, double min_seconds) {
  return ranges(run_analysis({"ffmpeg", "-hide_banner", "-nostdin", "-i", file.string(), "-map", "0:a:0", "-af",
                              "silencedetect=n=-50dB:d=" + num(min_seconds), "-f", "null", "-"}),
                "silence_start", "silence_end");
}

// Only the first video stream is analysed. pix_th=0.1 sets how dark a pixel must be to count as
// black.
std::vector<std::pair<double, double>> detect_black(const std::filesystem::path& file, double min_seconds) {
  return ranges(run_analysis({"ffmpeg", "-hide_banner", "-nostdin", "-i", file.string(), "-map", "0:v:0", "-vf",
                              "blackdetect=d=" + num(min_seconds) + ":pix_th=0.1", "-f", "null", "-"}),
                "black_start", "black_end");
}

// In ffprobe's JSON, duration is a string, and a missing one reads as "0". When there are several
// audio streams, the last one wins. has_video records that a video stream exists even when its
// duration is 0.
StreamLengths stream_lengths(const std::filesystem::path& file) {
  ToolCall call;
  call.argv = {"ffprobe", "-v", "error", "-print_format", "json", "-show_streams", file.string()};
  auto report = nlohmann::json::parse(run_tool(call).out);
  StreamLengths lengths;
  for (const auto& s : report["streams"]) {
    double d = std::stod(s.value("duration", "0"));
    if (s["codec_type"] == "video") {
      lengths.video = d;
      lengths.has_video = true;
    } else if (s["codec_type"] == "audio") {
      lengths.audio = d;
    }
  }
  return lengths;
}

}  // namespace velmora::pipeline::testing
