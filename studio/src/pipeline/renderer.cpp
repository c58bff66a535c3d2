/*
 * Turns a Timeline's kept pieces into one ffmpeg filter graph and runs a single ffmpeg call that
 * writes the final video and two sound-only files. The picture is put on a constant frame grid,
 * cut to the kept pieces and renumbered; each of the two sounds goes through audio_chain, which
 * splits, fades and rejoins it. The graph is first written to a script file, then all outputs are
 * written under partial names and committed only after run_ffmpeg returns. If ffmpeg fails or is
 * cancelled, no output is committed.
 */
#include "renderer.hpp"

#include <algorithm>
#include <sstream>

#include "atomic_file.hpp"

namespace velmora::pipeline {
namespace {

// Longest fade in or out at each join, in seconds; audio_chain shortens it for short pieces.
constexpr double kJoinFade = 0.01;
// Background colour of the generated picture when the source has no video.
constexpr const char* kStillColour = "0x16181d";

// Splits one sound at every join, so each stretch is handled once whatever the number of pieces; the
// stretches between kept pieces are dropped, the kept ones faded at their edges and joined.
void audio_chain(std::ostringstream& graph, const std::string& input, const std::string& prefix,
                 const Timeline& timeline, const std::string& output) {
  // For n keeps asegment gets 2n timestamps and yields 2n + 1 outputs, labelled in turn cut0, in0,
  // cut1, in1, ..., cutn: cut i is the stretch before keep i and cutn the tail. Example: keeps [0,
  // 1) and [2, 8.5) give "0|1|2|8.5" and outputs cut0, in0 (0–1), cut1 (1–2), in1 (2–8.5), cut2.
  const auto& keeps = timeline.keeps();
  const std::size_t n = keeps.size();
  // async=1 stretches or squeezes the sound to follow its timestamps, and first_pts=0 starts it at
  // zero, so the cut times line up with the picture's grid.
  graph << input << "aresample=48000:async=1:first_pts=0,asegment=timestamps=";
  for (std::size_t i = 0; i < n; ++i) {
    graph << (i > 0 ? "|" : "") << seconds_arg(keeps[i].start) << "|" << seconds_arg(keeps[i].end);
  }
  for (std::size_t i = 0; i < n; ++i) graph << "[" << prefix << "cut" << i << "][" << prefix << "in" << i << "]";
  graph << "[" << prefix << "cut" << n << "];\n";
  // Every asegment output must be consumed, so each dropped stretch, including the empty one
  // before a keep at 0, goes to a null sink.
  for (std::size_t i = 0; i <= n; ++i) graph << "[" << prefix << "cut" << i << "]anullsink;\n";
  for (std::size_t i = 0; i < n; ++i) {
    double length = keeps[i].end - keeps[i].start;
    // The fade is at most a quarter of the piece, so fade-in and fade-out together cover no more
    // than half; a 0.02 s piece gets 0.005 s fades.
    double fade = std::min(kJoinFade, length / 4);
    // Timestamps restart at zero first, so the fade-out starts at length - fade inside the piece.
    graph << "[" << prefix << "in" << i << "]asetpts=PTS-STARTPTS,afade=t=in:st=0:d=" << seconds_arg(fade)
          << ",afade=t=out:st=" << seconds_arg(length - fade) << ":d=" << seconds_arg(fade) << "[" << prefix << "k" << i
          << "];\n";
  }
  for (std::size_t i = 0; i < n; ++i) graph << "[" << prefix << "k" << i << "]";
  // The caller's output string is appended as given: either a split into two labels or a single
  // label.
  graph << "concat=n=" << n << ":v=0:a=1" << output;
}

}  // namespace

std::string render_filter_graph(const RenderInputs& in, const Timeline& timeline) {
  std::ostringstream graph;
  const int fps = in.frame_rate;
  if (in.media.has_video) {
    // Frames sit on a constant grid from 0, so a piece [a, b) on that grid holds exactly (b - a) * fps frames.
    const double half_frame = 0.5 / fps;
    // tpad clones the last frame for one more second, so a keep running to the source's end still
    // has frames if the picture stops before the sound. The scale rounds width and height down to
    // even numbers, as yuv420p needs.
    graph << "[0:v:0]fps=fps=" << fps << ":start_time=0,tpad=stop_mode=clone:stop_duration=1,"
          << "scale=trunc(iw/2)*2:trunc(ih/2)*2,setsar=1,select='";
    bool first = true;
    for (const auto& k : timeline.keeps()) {
      graph << (first ? "" : "+") << "gte(t," << seconds_arg(k.start - half_frame) << ")*lt(t," << seconds_arg(k.end - half_frame)
            << ")";
      first = false;
    }
    // Selected frames are renumbered 0, 1, 2... at the frame rate, which closes the gaps left by
    // the cuts.
    graph << "',setpts=N/" << fps << "/TB,format=yuv420p[v];\n";
  } else {
    // Without source video, a plain 1280x720 picture is generated, exactly as long as the cut
    // timeline.
    graph << "color=c=" << kStillColour << ":s=1280x720:r=" << fps << ":d=" << seconds_arg(timeline.final_duration())
          << ",format=yuv420p[v];\n";
  }
  // The cleaned sound is input 1. Its result is split into afinal, which is muxed with the
  // picture, and aafter. The "c" and "o" prefixes keep the two chains' labels apart.
  audio_chain(graph, "[1:a:0]", "c", timeline, ",asplit=2[afinal][aafter];\n");
  // The original sound of input 0 becomes the "before" file.
  audio_chain(graph, "[0:a:0]", "o", timeline, "[abefore]");
  return graph.str();
}

void render(const RenderInputs& in, const Timeline& timeline, const RenderOutputs& out, const StepProgress& progress,
            CancelToken& cancel) {
  // The graph goes to a file passed with -filter_complex_script rather than on the command line,
  // which keeps long graphs out of argv.
  write_file_atomically(out.filter_script, render_filter_graph(in, timeline));
  std::filesystem::create_directories(out.final_video.parent_path());
  std::filesystem::create_directories(out.after_audio.parent_path());
  std::filesystem::create_directories(out.before_audio.parent_path());

  auto argv = ffmpeg_head();
  // -itsoffset applies to the next input only: it shifts the cleaned sound by the source's audio
  // offset.
  argv.insert(argv.end(), {"-i", in.source.string(), "-itsoffset", seconds_arg(in.media.audio_offset), "-i",
                           in.clean_audio.string(), "-filter_complex_script", out.filter_script.string()});
  argv.insert(argv.end(), {"-map", "[v]", "-map", "[afinal]", "-c:v", "libx264", "-preset", "veryfast", "-crf", "21",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart", "-f",
                           "mp4", partial_path(out.final_video).string()});
  // Each sound-only output is its own AAC stream in an mp4 container, written under its partial
  // name.
  for (const auto& [label, path] : {std::pair{"[aafter]", out.after_audio}, std::pair{"[abefore]", out.before_audio}}) {
    argv.insert(argv.end(), {"-map", label, "-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart", "-f", "mp4",
                             partial_path(path).string()});
  }
  // The final duration is passed so progress can be measured against the expected output length.
  // If this throws, the commits below never run.
  run_ffmpeg(std::move(argv), timeline.final_duration(), progress, cancel);
  // The final video is committed after the two sound files.
  commit_partial(out.before_audio);
  commit_partial(out.after_audio);
  commit_partial(out.final_video);
}

}  // namespace velmora::pipeline
