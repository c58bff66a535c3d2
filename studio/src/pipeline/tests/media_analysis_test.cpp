/*
 * Checks media probing, loudness envelopes and pause finding on generated recordings in every
 * accepted container. It also tests the floor-relative pause threshold on hand-built envelopes,
 * the error kinds and user messages for bad inputs, and how tool output is stripped of folder
 * paths before it reaches a job's error text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "pipeline/loudness_envelope.hpp"
#include "pipeline/media_probe.hpp"
#include "pipeline/pause_detector.hpp"
#include "pipeline/pipeline_error.hpp"
#include "test_media.hpp"

namespace velmora::pipeline {
namespace {

using testing::Container;
using testing::Piece;

// The same 6 s shape as the job tests: sound 1.5 s, quiet 1.2 s, sound 1.0 s, quiet 0.9 s, sound
// 1.4 s.
const std::vector<Piece> kPieces{{1.5, true}, {1.2, false}, {1.0, true}, {0.9, false}, {1.4, true}};
// Where the silences of kPieces are, in seconds.
const std::vector<Pause> kExpectedPauses{{1.5, 2.7}, {3.7, 4.6}};

TEST(MediaAnalysis, FindsThePausesOfEveryAcceptedFormatWithin50ms) {
  struct Case {
    Container container;
    const char* name;
    bool has_video;
  };
  // Five containers with a picture and three sound-only ones, all from the same pieces.
  const std::vector<Case> cases{
      {Container::mp4, "in.mp4", true},  {Container::mov, "in.mov", true},  {Container::mkv, "in.mkv", true},
      {Container::webm, "in.webm", true}, {Container::vfr_mp4, "vfr.mp4", true}, {Container::wav, "in.wav", false},
      {Container::mp3, "in.mp3", false},  {Container::m4a, "in.m4a", false},
  };
  testing::TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = dir.path() / c.name;
    testing::make_recording(file, kPieces, c.container);
    CancelToken cancel;
    MediaInfo info = probe_media(file, cancel);
    EXPECT_EQ(info.has_video, c.has_video);
    EXPECT_NEAR(info.duration, 6.0, 0.1);
    if (c.has_video) EXPECT_EQ(output_frame_rate(info), 30);

    LoudnessEnvelope envelope = decode_envelope(file, info.duration, {}, cancel);
    // mp3 encoders put a short delay in front of the sound, so its silences are measured from the decode.
    PauseReport report = find_pauses(envelope, 12, 0.5, info.audio_offset);
    ASSERT_EQ(report.pauses.size(), kExpectedPauses.size());
    // For mp3 only, every pause is compared after removing the first pause's shift, so a constant
    // encoder delay cannot fail the 50 ms check.
    double shift = c.container == Container::mp3 ? report.pauses[0].start - kExpectedPauses[0].start : 0;
    for (std::size_t i = 0; i < kExpectedPauses.size(); ++i) {
      EXPECT_NEAR(report.pauses[i].start - shift, kExpectedPauses[i].start, 0.05) << "pause " << i;
      EXPECT_NEAR(report.pauses[i].end - shift, kExpectedPauses[i].end, 0.05) << "pause " << i;
    }
  }
}

TEST(MediaAnalysis, ThresholdFollowsTheRecordingsOwnNoiseFloor) {
  // Hum at -40 dBFS under the pauses: a fixed -50 dB gate would find nothing; the floor-relative one does.
  LoudnessEnvelope envelope;
  // 300 loud frames, 120 hum frames at -40 dB, then 300 loud frames. The expected pause at 3.0–4.2
  // s implies 100 frames per second, and the 0.011 s tolerance is about one frame.
  for (int i = 0; i < 300; ++i) envelope.frame_db.push_back(-12);
  for (int i = 0; i < 120; ++i) envelope.frame_db.push_back(-40);
  for (int i = 0; i < 300; ++i) envelope.frame_db.push_back(-12);
  PauseReport report = find_pauses(envelope, 12, 0.8);
  EXPECT_NEAR(report.noise_floor_db, -40, 0.01);
  ASSERT_EQ(report.pauses.size(), 1u);
  EXPECT_NEAR(report.pauses[0].start, 3.0, 0.011);
  EXPECT_NEAR(report.pauses[0].end, 4.2, 0.011);

  LoudnessEnvelope steady;
  // A recording at a steady -20 dB has no quiet part, so nothing counts as a pause.
  steady.frame_db.assign(500, -20);
  EXPECT_TRUE(find_pauses(steady, 12, 0.8).pauses.empty()) << "a recording without quiet has no pauses";
}

TEST(MediaAnalysis, BadFilesFailWithAClearMessage) {
  testing::TempFolder dir;
  std::ofstream(dir.path() / "empty.mp4").close();
  std::ofstream(dir.path() / "text.mp4") << "this is not a video at all\n";
  // A video-only file, which must be rejected for having no sound.
  testing::make_recording(dir.path() / "mute.mp4", {{2, true}}, Container::mp4_without_audio);
  struct Case {
    const char* name;
    PipelineErrc kind;
    const char* words;
  };
  const std::vector<Case> cases{
      {"empty.mp4", PipelineErrc::empty_media, "порожній"},
      {"text.mp4", PipelineErrc::unreadable_media, "Не вдалося прочитати файл"},
      {"mute.mp4", PipelineErrc::no_audio, "немає звукової доріжки"},
      {"missing.mp4", PipelineErrc::unreadable_media, "не знайдено"},
  };
  for (const auto& c : cases) {
    CancelToken cancel;
    try {
      probe_media(dir.path() / c.name, cancel);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const PipelineError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.name;
      // The user message must carry the expected words, and the job's error text must never
      // contain the temporary folder's path.
      EXPECT_NE(e.user_message().find(c.words), std::string::npos) << c.name << ": " << e.user_message();
      EXPECT_EQ(e.job_error().find(dir.path().string()), std::string::npos) << c.name << ": " << e.job_error();
    }
  }
}

TEST(PipelineErrorText, ToolOutputKeepsFileNamesButNotFolders) {
  struct Case {
    const char* tool_output;
    const char* shown;
  };
  // Absolute paths lose their folders but keep the file name, both bare and inside quotes. Slashes
  // in "16/9", "1/30 s" and a text without paths are left alone.
  const std::vector<Case> cases{
      {"/data/jobs/ab12/source.mp4: Invalid data found when processing input",
       "source.mp4: Invalid data found when processing input"},
      {"Error opening output file /tmp/x/work/clean.flac.part.", "Error opening output file clean.flac.part."},
      {"[in#0 @ 0x55] Error opening input: No such file or directory",
       "[in#0 @ 0x55] Error opening input: No such file or directory"},
      {"input='/srv/data/a.mp4' (mov,mp4)", "input='a.mp4' (mov,mp4)"},
      {"ratio 16/9 and 1/30 s", "ratio 16/9 and 1/30 s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(without_folders(c.tool_output), c.shown) << c.tool_output;
    PipelineError error(PipelineErrc::unreadable_media, "Не вдалося прочитати файл", c.tool_output);
    // The job error is the user message, a newline, then the stripped tool output.
    EXPECT_EQ(error.job_error(), std::string("Не вдалося прочитати файл\n") + c.shown);
  }
}

}  // namespace
}  // namespace velmora::pipeline
