/*
 * Runs one processing job as a fixed chain of stages, from probing the source through cleaning,
 * pause planning and rendering to quality checks, captions and the publishing package. JobRun
 * holds each stage's result for the next one. Most stages first look for their file under work/
 * and reuse it, so a rerun resumes where the last one stopped. Meter maps each stage onto its
 * slice of 0..100 percent, never lets the reported value go down, and checks for cancellation on
 * entering a stage. The run mode decides whether minutes are admitted and whether the plan and
 * final video are made again.
 */
#include "job_runner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "atomic_file.hpp"
#include "audio_cleaner.hpp"
#include "captions.hpp"
#include "cut_settings.hpp"
#include "edit_plan.hpp"
#include "envelope_file.hpp"
#include "job_files.hpp"
#include "media_probe.hpp"
#include "number_text.hpp"
#include "output_targets.hpp"
#include "pause_detector.hpp"
#include "pipeline_error.hpp"
#include "quality_gates.hpp"
#include "renderer.hpp"
#include "thumbnails.hpp"
#include "timeline.hpp"

namespace velmora::pipeline {
namespace {

// Sound quieter than this throughout is taken for an empty recording.
constexpr double kSilentRecordingDb = -60;

// A stage's report key and its slice of overall percent; the slices join end to end from 0 to 100.
struct StageSpan {
  const char* key;
  double from;
  double to;
};
constexpr StageSpan kAnalyzing{"analyzing_media", 0, 3};
constexpr StageSpan kExtracting{"extracting_audio", 3, 10};
constexpr StageSpan kTranscribing{"transcribing", 10, 16};
constexpr StageSpan kCleaning{"cleaning_audio", 16, 34};
constexpr StageSpan kDetecting{"detecting_events", 34, 37};
constexpr StageSpan kPlanning{"planning_edits", 37, 40};
constexpr StageSpan kRendering{"rendering", 40, 88};
constexpr StageSpan kMetadata{"generating_metadata", 88, 100};

class Meter {
 public:
  Meter(JobReporter& reporter, CancelToken& cancel) : reporter_(reporter), cancel_(cancel) {}

  void enter(const StageSpan& span, const std::string& message) {
    // Checking here stops the job between stages, before the new stage is reported.
    cancel_.throw_if_cancelled();
    span_ = &span;
    message_ = message;
    send(span.from);
  }
  void say(const std::string& message) {
    message_ = message;
    send(progress_);
  }
  // The callback captures this Meter and reads the current span when called, so it must not
  // outlive the JobRun.
  StepProgress step() {
    return [this](double fraction) { send(span_->from + (span_->to - span_->from) * fraction); };
  }

 private:
  void send(double value) {
    // Rounds to one decimal and keeps the highest value so far, e.g. a render fraction of 0.5
    // sends 40 + 48 × 0.5 = 64.0, and a lower value later resends the old percent.
    progress_ = std::max(progress_, std::round(value * 10) / 10);
    reporter_.report(span_->key, message_, progress_);
  }

  JobReporter& reporter_;
  CancelToken& cancel_;
  // Starts at the first stage so say and step have a span before any enter.
  const StageSpan* span_ = &kAnalyzing;
  std::string message_;
  double progress_ = 0;
};

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json read_json(const std::filesystem::path& file) {
  // With exceptions off, bad text gives a discarded value instead of throwing; edit_plan_from_json
  // turns that into an empty plan.
  return nlohmann::json::parse(read_text(file), nullptr, false);
}

// Ukrainian plural forms: 1 and 21 take one form, 2–4 and 22–24 another, and 11–14 with the rest
// the third, e.g. 12 gives "пауз".
std::string plural_pauses(std::size_t n) {
  if (n % 10 == 1 && n % 100 != 11) return std::to_string(n) + " паузу";
  if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return std::to_string(n) + " паузи";
  return std::to_string(n) + " пауз";
}

class JobRun {
 public:
  JobRun(const JobSpec& spec, const JobServices& services, JobReporter& reporter, CancelToken& cancel)
      : spec_(spec), services_(services), cancel_(cancel), meter_(reporter, cancel), files_{spec.folder},
        source_(spec.folder / spec.source_file), target_(loudness_target(spec.output_target)) {}

  JobOutcome run() {
    // work/ must exist before any stage writes its file.
    std::filesystem::create_directories(files_.work());
    remove_partials(spec_.folder);
    const bool full = spec_.mode == RunMode::full;
    analyze(full);
    extract();
    transcribe();
    clean();
    // Metadata mode reuses the saved plan and final video when they exist; any other mode, or a
    // missing file, makes them again.
    if (spec_.mode != RunMode::metadata || !std::filesystem::exists(files_.plan())) {
      plan();
    } else {
      plan_ = edit_plan_from_json(read_json(files_.plan()));
    }
    // The timeline is built even when rendering is skipped, because finish needs it for durations,
    // transcript remapping and join points.
    Timeline timeline = Timeline::from_plan(plan_, media_.duration, output_frame_rate(media_));
    if (spec_.mode != RunMode::metadata || !std::filesystem::exists(files_.final_video())) render(timeline);
    return finish(timeline);
  }

 private:
  void analyze(bool admit) {
    const bool probed_before = std::filesystem::exists(files_.media_info());
    if (probed_before) {
      media_ = media_info_from_json(read_json(files_.media_info()));
      // With a cached probe the stage is entered only when admitting.
      if (admit) meter_.enter(kAnalyzing, "Перевіряю ліміт хвилин");
    } else {
      meter_.enter(kAnalyzing, "Читаю файл і перевіряю доріжки");
      media_ = probe_media(source_, cancel_);
    }
    // media.json is written only after admission returns, so a run that fails at admission leaves
    // no cached probe.
    if (admit && services_.admit) services_.admit(media_.duration);
    if (!probed_before) write_file_atomically(files_.media_info(), to_json(media_).dump());
  }

  void extract() {
    // A cached envelope skips the silence check. The check runs before saving, so a silent
    // recording never leaves an envelope behind.
    if (std::filesystem::exists(files_.envelope())) {
      envelope_ = load_envelope(files_.envelope());
      return;
    }
    meter_.enter(kExtracting, "Декодую звук для аналізу");
    envelope_ = decode_envelope(source_, media_.duration, meter_.step(), cancel_);
    if (envelope_.loudest_db() < kSilentRecordingDb) {
      throw PipelineError(PipelineErrc::silent_media, "У записі лише тиша — немає звуку, який можна обробити");
    }
    save_envelope(envelope_, files_.envelope());
  }

  void transcribe() {
    if (std::filesystem::exists(files_.source_transcript())) {
      transcript_ = transcript_from_json(read_json(files_.source_transcript()));
      return;
    }
    // Without a speech service the transcript stays empty and nothing is saved, so finish writes
    // no captions; the skip is announced only in full mode.
    if (!services_.speech) {
      if (spec_.mode == RunMode::full) {
        meter_.enter(kTranscribing, "Розпізнавання мови пропущено: провайдера не налаштовано (без субтитрів)");
      }
      return;
    }
    meter_.enter(kTranscribing, "Розпізнаю мову та спікерів");
    transcript_ = services_.speech->transcribe(source_, cancel_);
    write_file_atomically(files_.source_transcript(), to_json(transcript_).dump());
  }

  void clean() {
    // clean.flac alone marks this stage as done.
    if (std::filesystem::exists(files_.clean_audio())) return;
    meter_.enter(kCleaning, "Прибираю шум і вирівнюю гучність до " + one_decimal_text(target_.integrated_lufs) + " LUFS");
    clean_audio(source_, noise_floor_db(envelope_), target_, media_.duration, files_.clean_audio(), meter_.step(), cancel_);
  }

  void plan() {
    CutStrength strength = strength_from_wishes(spec_.prompt, spec_.memories);
    CutSettings settings = cut_settings(spec_.cut_template, strength);
    // A re-render only re-reads the pauses already found; its first stage is planning.
    if (spec_.mode != RunMode::rerender) meter_.enter(kDetecting, "Шукаю паузи від рівня шуму самого запису");
    PauseReport pauses = find_pauses(envelope_, settings.threshold_above_floor_db, settings.min_pause, media_.audio_offset);

    meter_.enter(kPlanning, "Знайдено " + plural_pauses(pauses.pauses.size()) + ", складаю план монтажу");
    // A re-render plans without earlier restores, then sets the restored flags to exactly the
    // user's list. This replaces any held-back cuts, adds no hold-back note, and leaves
    // overcut_warning below to report if the list removes over half.
    if (spec_.mode == RunMode::rerender) {
      plan_ = build_plan(pauses.pauses, media_.duration, settings, {}).plan;
      set_restored(plan_, spec_.restored_ids);
    } else {
      // Otherwise the restores from the spec are carried into the new plan by segment id.
      PlanOutcome outcome = build_plan(pauses.pauses, media_.duration, settings, spec_.restored_ids);
      plan_ = std::move(outcome.plan);
      if (!outcome.note.empty()) notes_.push_back(outcome.note);
    }
    if (strength == CutStrength::none) notes_.push_back("За побажанням нічого не вирізано — паузи позначені як відновлені");
    if (std::string warning = overcut_warning(plan_, media_.duration); !warning.empty()) notes_.push_back(warning);
    // Saved so a metadata run can reuse the plan.
    write_file_atomically(files_.plan(), to_json(plan_).dump());
  }

  void render(const Timeline& timeline) {
    meter_.enter(kRendering, "Рендерю фінальне відео (H.264 + AAC)");
    RenderInputs in{source_, files_.clean_audio(), media_, output_frame_rate(media_)};
    RenderOutputs out{files_.final_video(), files_.before_audio(), files_.after_audio(), files_.filter_script()};
    pipeline::render(in, timeline, out, meter_.step(), cancel_);
  }

  JobOutcome finish(const Timeline& timeline) {
    meter_.enter(kMetadata, "Перевіряю якість результату");
    const int fps = output_frame_rate(media_);
    // Quality, final duration and thumbnails come from measuring the rendered file, not from the
    // timeline.
    SoundMeasurement measured = measure_result(files_.final_video(), cancel_);
    auto quality = judge_quality(measured, target_, timeline.final_duration(), fps);

    meter_.say("Знімаю кадри для обкладинки");
    auto thumbnails = extract_thumbnails(files_.final_video(), measured.duration, spec_.folder, cancel_);

    Transcript final_transcript = remap_to_final(transcript_, timeline);
    bool has_captions = !final_transcript.words.empty();
    // Old caption files are deleted when there are no words, so they cannot outlive a run without
    // captions; removing a missing file is not an error.
    if (has_captions) {
      auto cues = build_cues(final_transcript);
      write_file_atomically(files_.captions_srt(), to_srt(cues));
      write_file_atomically(files_.captions_vtt(), to_vtt(cues));
    } else {
      std::filesystem::remove(files_.captions_srt());
      std::filesystem::remove(files_.captions_vtt());
    }

    meter_.say(services_.author ? "Готую publishing package" : "Готую чернетку publishing package");
    // The title falls back to the source file name without its extension.
    PackageContext context{spec_.title.empty() ? std::filesystem::path(spec_.source_file).stem().string() : spec_.title,
                           spec_.output_target, measured.duration, final_transcript, join_points(timeline), quality,
                           has_captions};
    nlohmann::json metadata = make_package(context, services_.author, cancel_);
    write_file_atomically(files_.metadata(), metadata.dump(2));

    JobOutcome outcome;
    outcome.duration_sec = media_.duration;
    outcome.final_duration_sec = measured.duration;
    outcome.edit_plan = to_json(plan_);
    outcome.metadata = metadata;
    outcome.transcript_final = transcript_record(final_transcript);
    nlohmann::json counts = cut_counts(plan_);
    outcome.result = {
        {"original_duration", media_.duration},
        {"final_duration", measured.duration},
        {"seconds_removed", std::max(0.0, media_.duration - timeline.final_duration())},
        {"counts", counts},
        {"has_audio", true},
        {"has_captions", has_captions},
        {"thumbnails", thumbnails},
        {"ai_thumbnails", nlohmann::json::array()},
        {"quality", to_json(quality)},
        {"removed_segments", removed_segments(plan_)},
    };
    // Decisions are the cuts still active, summed over the four kinds.
    int decisions = 0;
    for (auto& [kind, n] : counts.items()) decisions += n.get<int>();
    outcome.message = "Готово: вирізано " + one_decimal_text(media_.duration - timeline.final_duration()) + " с, рішень: " +
                      std::to_string(decisions);
    // Notes are appended in the order plan added them, each after a period.
    for (const auto& note : notes_) outcome.message += ". " + note;
    return outcome;
  }

  const JobSpec& spec_;
  const JobServices& services_;
  CancelToken& cancel_;
  Meter meter_;
  JobFiles files_;
  std::filesystem::path source_;
  const LoudnessTarget& target_;
  MediaInfo media_;
  LoudnessEnvelope envelope_;
  Transcript transcript_;
  EditPlan plan_;
  std::vector<std::string> notes_;
};

}  // namespace

// JobRun keeps references to spec, services and cancel, so it lives only for this call.
JobOutcome run_job(const JobSpec& spec, const JobServices& services, JobReporter& reporter, CancelToken& cancel) {
  return JobRun(spec, services, reporter, cancel).run();
}

}  // namespace velmora::pipeline
