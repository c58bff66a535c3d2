/*
 * Runs one ffmpeg pass over the first audio stream of a source: high-pass, denoise,
 * loudness-normalise, and resample to 48 kHz 16-bit FLAC. The result goes to a partial file that
 * is renamed to the output only after ffmpeg returns.
 */
#include "audio_cleaner.hpp"

#include <algorithm>
#include <cmath>

#include "atomic_file.hpp"

namespace velmora::pipeline {

void clean_audio(const std::filesystem::path& source, double noise_floor_db, const LoudnessTarget& target,
                 double duration, const std::filesystem::path& output, const StepProgress& progress,
                 CancelToken& cancel) {
  // afftdn accepts a noise floor between -80 and -20 dB.
  int floor = static_cast<int>(std::lround(std::clamp(noise_floor_db, -80.0, -20.0)));
  // The floor is clamped then rounded: -95.3 becomes -80 and -33.6 becomes -34. Loudness comes
  // from the target, with a fixed LRA of 11.
  std::string filters = "highpass=f=80,afftdn=nf=" + std::to_string(floor) +
                        ",loudnorm=I=" + std::to_string(target.integrated_lufs) +
                        ":TP=" + std::to_string(target.true_peak_db) + ":LRA=11,aresample=48000," +
                        "aformat=sample_fmts=s16:channel_layouts=mono|stereo";
  auto argv = ffmpeg_head();
  // These flags come before -i, so they apply to reading the source and drop its video, subtitle
  // and data streams.
  for (const char* a : {"-vn", "-sn", "-dn", "-i"}) argv.emplace_back(a);
  argv.push_back(source.string());
  // "0:a:0" selects the first audio stream of the first input.
  for (const char* a : {"-map", "0:a:0", "-af"}) argv.emplace_back(a);
  argv.push_back(filters);
  for (const char* a : {"-c:a", "flac", "-f", "flac"}) argv.emplace_back(a);
  argv.push_back(partial_path(output).string());
  std::filesystem::create_directories(output.parent_path());
  run_ffmpeg(std::move(argv), duration, progress, cancel);
  // The commit runs only if run_ffmpeg returns normally; otherwise the partial stays for
  // remove_partials.
  commit_partial(output);
}

}  // namespace velmora::pipeline
