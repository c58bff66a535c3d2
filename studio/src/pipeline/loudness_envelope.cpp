/*
 * Turns a recording into a list of per-frame loudness values without holding the decoded sound in
 * memory. decode_envelope runs ffmpeg so that it writes mono 16 kHz signed 16-bit samples to its
 * standard output. Each chunk goes to an EnvelopeBuilder, which turns byte pairs into samples,
 * sums their squares and appends one dB value per 160 samples to the envelope it writes into.
 * finish must run after the tool ends, or the last partial frame is lost.
 */
#include "loudness_envelope.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tool_runner.hpp"

namespace velmora::pipeline {
namespace {

// Mean square to dB as 10·log10, so a mean square of 1 gives 0 dB and 0.01 gives -20 dB; zero and
// anything below kFloorDb clamp to the floor.
float to_db(double mean_square) {
  if (mean_square <= 0) return static_cast<float>(LoudnessEnvelope::kFloorDb);
  return static_cast<float>(std::max(LoudnessEnvelope::kFloorDb, 10.0 * std::log10(mean_square)));
}

class EnvelopeBuilder {
 public:
  explicit EnvelopeBuilder(LoudnessEnvelope& out) : out_(out) {}

  void feed(std::string_view bytes) {
    carry_.append(bytes);
    // A chunk may end in the middle of a sample, so the odd byte waits in carry_. For example, 5
    // bytes decode two samples and keep one byte.
    std::size_t whole = carry_.size() / 2 * 2;
    for (std::size_t i = 0; i < whole; i += 2) {
      int16_t sample;
      // memcpy avoids an unaligned read, and the bytes are taken in the host's order.
      std::memcpy(&sample, carry_.data() + i, 2);
      add(sample / 32768.0);
    }
    carry_.erase(0, whole);
  }
  void finish() {
    // The short last frame is averaged over its own sample count, not over 160.
    if (count_ > 0) out_.frame_db.push_back(to_db(sum_ / count_));
  }

 private:
  void add(double value) {
    sum_ += value * value;
    if (++count_ == LoudnessEnvelope::kFrameSamples) {
      out_.frame_db.push_back(to_db(sum_ / count_));
      sum_ = 0;
      count_ = 0;
    }
  }

  LoudnessEnvelope& out_;
  std::string carry_;
  double sum_ = 0;
  int count_ = 0;
};

}  // namespace

double LoudnessEnvelope::loudest_db() const {
  return frame_db.empty() ? kFloorDb : *std::max_element(frame_db.begin(), frame_db.end());
}

LoudnessEnvelope decode_envelope(const std::filesystem::path& media, double duration, const StepProgress& progress,
                                 CancelToken& cancel) {
  LoudnessEnvelope envelope;
  // At 0.01 s per frame, a 60 s file reserves 6016 slots.
  envelope.frame_db.reserve(static_cast<std::size_t>(duration / LoudnessEnvelope::kFrameSeconds) + 16);
  EnvelopeBuilder builder(envelope);

  auto argv = ffmpeg_head();
  for (const char* a : {"-vn", "-sn", "-dn", "-i"}) argv.emplace_back(a);
  argv.push_back(media.string());
  for (const char* a : {"-map", "0:a:0", "-ac", "1", "-ar", "16000", "-f", "s16le", "-acodec", "pcm_s16le", "pipe:1"}) {
    argv.emplace_back(a);
  }
  ToolCall call;
  call.argv = std::move(argv);
  call.cancel = &cancel;
  call.on_stdout = [&](std::string_view chunk) { builder.feed(chunk); };
  call.on_progress = progress_reader(duration, progress);
  run_tool(call);
  builder.finish();
  return envelope;
}

}  // namespace velmora::pipeline
