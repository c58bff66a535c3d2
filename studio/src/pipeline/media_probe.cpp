/*
 * Inspects an upload with ffprobe and reduces its JSON report to a MediaInfo, refusing files the
 * pipeline cannot use. probe_media first checks that the file exists and is not empty, then runs
 * ffprobe. It keeps the first sound stream and the first video stream that is not cover art, and
 * throws PipelineError for an unreadable report, no sound or a near-zero length. The helpers read
 * fields that may come as numbers, numeric strings or "num/den" fractions, falling back to 0.
 * to_json and media_info_from_json share keys, and missing keys read back as the struct's
 * defaults.
 */
#include "media_probe.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "pipeline_error.hpp"
#include "tool_runner.hpp"

namespace velmora::pipeline {
namespace {

// A key that is missing, non-numeric or unparsable yields 0 instead of throwing.
double number_field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      return std::stod(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

// "30000/1001" gives about 29.97. A plain number is parsed as is, while a zero denominator or bad
// text gives 0.
double rational(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return 0;
  const std::string text = it->get<std::string>();
  std::size_t slash = text.find('/');
  try {
    if (slash == std::string::npos) return std::stod(text);
    double den = std::stod(text.substr(slash + 1));
    return den == 0 ? 0 : std::stod(text.substr(0, slash)) / den;
  } catch (const std::exception&) {
    return 0;
  }
}

// Pictures attached to audio files appear as video streams with attached_pic set to 1, and they
// must not make the file count as video.
bool is_cover_art(const nlohmann::json& stream) {
  auto disposition = stream.find("disposition");
  return disposition != stream.end() && disposition->value("attached_pic", 0) == 1;
}

}  // namespace

MediaInfo probe_media(const std::filesystem::path& file, CancelToken& cancel) {
  std::error_code ec;
  // The error_code overload turns a missing file into a PipelineError instead of a filesystem
  // exception.
  auto size = std::filesystem::file_size(file, ec);
  if (ec) throw PipelineError(PipelineErrc::unreadable_media, "Файл не знайдено на сервері: " + file.filename().string());
  if (size == 0) throw PipelineError(PipelineErrc::empty_media, "Файл порожній (0 байт) — завантажте запис ще раз");

  ToolCall call;
  call.argv = {"ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", file.string()};
  call.cancel = &cancel;
  // The unchecked call lets a non-zero exit reach the test below, which passes its stderr on as
  // the tool message.
  ToolOutput out = run_tool_unchecked(call);
  // With exceptions off, bad JSON gives a discarded value that the next test catches.
  nlohmann::json report = nlohmann::json::parse(out.out, nullptr, false);
  if (out.exit_code != 0 || report.is_discarded() || !report.contains("format")) {
    throw PipelineError(PipelineErrc::unreadable_media,
                        "Не вдалося прочитати файл: він пошкоджений або це не відео чи аудіо", out.err);
  }

  MediaInfo info;
  const auto& format = report["format"];
  double format_start = number_field(format, "start_time");
  info.duration = number_field(format, "duration");
  bool has_audio = false;
  for (const auto& stream : report.value("streams", nlohmann::json::array())) {
    std::string type = stream.value("codec_type", "");
    if (type == "audio" && !has_audio) {
      has_audio = true;
      info.audio_channels = stream.value("channels", 0);
      info.audio_sample_rate = static_cast<int>(number_field(stream, "sample_rate"));
      // The sound's start is measured against the container's start. A format start of 1.0 and a
      // stream start of 1.2 give 0.2, and negative differences become 0.
      info.audio_offset = std::max(0.0, number_field(stream, "start_time") - format_start);
      // The container's length wins, and the stream's length is used only when the format reports
      // none.
      if (info.duration <= 0) info.duration = number_field(stream, "duration");
    } else if (type == "video" && !info.has_video && !is_cover_art(stream)) {
      info.has_video = true;
      info.width = stream.value("width", 0);
      info.height = stream.value("height", 0);
      // A variable-rate recording averages low; its base rate is the grid its frames were captured on.
      double average = rational(stream, "avg_frame_rate");
      double base = rational(stream, "r_frame_rate");
      // An average of 24.5 with a base of 30 gives 30. A base of 90 is above 60, so the average is
      // kept.
      info.frame_rate = base > average && base <= 60 ? base : average;
    }
  }
  if (!has_audio) {
    throw PipelineError(PipelineErrc::no_audio, "У файлі немає звукової доріжки — обробляти нічого");
  }
  // The test is negated so that a NaN duration also fails.
  if (!(info.duration > 0.05)) {
    throw PipelineError(PipelineErrc::empty_media, "Запис порожній: тривалість нульова");
  }
  return info;
}

int output_frame_rate(const MediaInfo& info) {
  // Below 10 frames a second the rate says little about motion; the render uses the usual 30.
  if (!info.has_video || !(info.frame_rate >= 10)) return 30;
  return static_cast<int>(std::clamp(std::lround(info.frame_rate), 1L, 60L));
}

nlohmann::json to_json(const MediaInfo& info) {
  return {{"duration", info.duration},         {"has_video", info.has_video},
          {"width", info.width},               {"height", info.height},
          {"frame_rate", info.frame_rate},     {"audio_channels", info.audio_channels},
          {"audio_sample_rate", info.audio_sample_rate}, {"audio_offset", info.audio_offset}};
}

MediaInfo media_info_from_json(const nlohmann::json& j) {
  MediaInfo info;
  info.duration = j.value("duration", 0.0);
  info.has_video = j.value("has_video", false);
  info.width = j.value("width", 0);
  info.height = j.value("height", 0);
  info.frame_rate = j.value("frame_rate", 0.0);
  info.audio_channels = j.value("audio_channels", 0);
  info.audio_sample_rate = j.value("audio_sample_rate", 0);
  info.audio_offset = j.value("audio_offset", 0.0);
  return info;
}

}  // namespace velmora::pipeline
