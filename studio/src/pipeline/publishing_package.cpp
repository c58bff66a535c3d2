/*
 * Builds the publishing package for the finished video: title, description, chapters, tags,
 * checklist and short-clip ideas. draft_package fills every field from the title, the final
 * transcript, the join points and the quality checks alone. make_package asks an optional
 * PackageAuthor for its own package and fills the author's gaps from that draft. join_points turns
 * the timeline's kept ranges into places on the final timeline where material was removed, and
 * draft_chapters falls back on these when the transcript has no paragraphs.
 */
#include "publishing_package.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "pipeline_error.hpp"

namespace velmora::pipeline {
namespace {

constexpr double kMinChapterSeconds = 10;
constexpr std::size_t kMaxChapters = 8;

// Splits on single spaces only and skips empty pieces, so "a  b c" with count 2 gives "a b".
std::string first_words(const std::string& text, std::size_t count) {
  std::string out;
  std::size_t words = 0, i = 0;
  while (i < text.size() && words < count) {
    std::size_t space = text.find(' ', i);
    std::string word = text.substr(i, space == std::string::npos ? std::string::npos : space - i);
    if (!word.empty()) {
      out += (out.empty() ? "" : " ") + word;
      ++words;
    }
    if (space == std::string::npos) break;
    i = space + 1;
  }
  return out;
}

// Tags are lower-cased words of 4 or more bytes, split at spaces, underscores, hyphens, dots and
// commas, kept in first-seen order without repeats. tolower works byte by byte, so only ASCII
// letters change case.
std::vector<std::string> title_tags(const std::string& title) {
  std::vector<std::string> tags;
  std::string word;
  auto flush = [&] {
    if (word.size() >= 4 && std::find(tags.begin(), tags.end(), word) == tags.end()) tags.push_back(word);
    word.clear();
  };
  for (char c : title) {
    if (c == ' ' || c == '_' || c == '-' || c == '.' || c == ',') {
      flush();
    } else {
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  flush();
  return tags;
}

// Minutes never roll into hours, so 3725.9 gives "62:05", and negative input gives "0:00".
std::string clock(double seconds) {
  auto total = static_cast<long long>(std::max(0.0, seconds));
  std::string s = std::to_string(total % 60);
  return std::to_string(total / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

// Chapters on the final timeline: from the transcript's paragraphs when there is one, else at the
// longest cuts; the first starts at 0 and none is shorter than a tenth of the video.
nlohmann::json draft_chapters(const PackageContext& c, const nlohmann::json& paragraphs) {
  // A 300 s video gives 30 s spacing, and anything under 100 s uses 10 s.
  const double spacing = std::max(kMinChapterSeconds, c.final_duration / 10);
  struct Candidate {
    double time;
    double weight;
    std::string title;
  };
  std::vector<Candidate> candidates;
  if (!paragraphs.empty()) {
    for (const auto& p : paragraphs) {
      // Weight is the paragraph's text length in bytes, so longer paragraphs are tried first.
      candidates.push_back({p["start"].get<double>(), p["text"].get<std::string>().size() * 1.0,
                            first_words(p["text"].get<std::string>(), 6)});
    }
  } else {
    // Joins with more material cut are tried first. Their titles stay empty and get numbered names
    // below.
    for (const auto& j : c.joins) candidates.push_back({j.final_time, j.cut_seconds, {}});
  }
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.weight > b.weight; });

  // A chapter at 0 is always present.
  std::vector<Candidate> chosen{{0, 0, paragraphs.empty() ? "Вступ" : first_words(paragraphs[0]["text"], 6)}};
  for (const auto& cand : candidates) {
    if (chosen.size() >= kMaxChapters) break;
    // Candidates closer than the spacing to either end are skipped, as is any candidate once 8
    // chapters are chosen.
    if (cand.time < spacing || c.final_duration - cand.time < spacing) continue;
    bool far = std::all_of(chosen.begin(), chosen.end(),
                           [&](const Candidate& x) { return std::abs(x.time - cand.time) >= spacing; });
    if (far) chosen.push_back(cand);
  }
  std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  nlohmann::json chapters = nlohmann::json::array();
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // Numbers follow the time-sorted position, so an untitled second chapter becomes "Частина 2".
    std::string title = chosen[i].title.empty() ? (i == 0 ? "Вступ" : "Частина " + std::to_string(i + 1)) : chosen[i].title;
    chapters.push_back({{"time", chosen[i].time}, {"title", title}});
  }
  return chapters;
}

}  // namespace

// Each join sits at the summed length of the keeps before it and records the gap cut there. Keeps
// of 0–10 and 15–25 give one join at 10 with 5 s cut.
std::vector<JoinPoint> join_points(const Timeline& timeline) {
  std::vector<JoinPoint> joins;
  const auto& keeps = timeline.keeps();
  double offset = 0;
  for (std::size_t i = 0; i < keeps.size(); ++i) {
    if (i > 0) joins.push_back({offset, keeps[i].start - keeps[i - 1].end});
    offset += keeps[i].end - keeps[i].start;
  }
  return joins;
}

nlohmann::json draft_package(const PackageContext& c) {
  const std::string title = c.title.empty() ? "Нове відео" : c.title;
  auto tags = title_tags(title);
  nlohmann::json hashtags = nlohmann::json::array();
  for (std::size_t i = 0; i < tags.size() && i < 3; ++i) hashtags.push_back("#" + tags[i]);

  const auto paragraphs = transcript_record(c.final_transcript)["paragraphs"];
  auto chapters = draft_chapters(c, paragraphs);
  std::string description = title + "\n\nТривалість: " + clock(c.final_duration) + ".";
  // Chapters enter the description only when there are at least three, the same rule as the
  // checklist item.
  if (chapters.size() >= 3) {
    description += "\n\nРозділи:";
    for (const auto& ch : chapters) description += "\n" + clock(ch["time"]) + " " + ch["title"].get<std::string>();
  }
  if (!paragraphs.empty()) description += "\n\n" + first_words(paragraphs[0]["text"], 40) + "…";

  bool quality_ok = std::all_of(c.quality.begin(), c.quality.end(), [](const QualityCheck& q) { return q.ok; });
  nlohmann::json checklist = nlohmann::json::array({
      {{"ok", quality_ok}, {"item", "Звук пройшов quality gates"}},
      {{"ok", c.has_captions}, {"item", "Субтитри додано"}},
      {{"ok", chapters.size() >= 3}, {"item", "Розділи (chapters) в описі"}},
      {{"ok", false}, {"item", "Назву та опис перевірено вручну"}},
      {{"ok", false}, {"item", "Обкладинку обрано"}},
  });

  nlohmann::json shorts = nlohmann::json::array();
  // One idea per chapter of at least 15 s, capped at 60 s and at three ideas. The last chapter has
  // no end time, so it is never used.
  for (std::size_t i = 0; i + 1 < chapters.size() && shorts.size() < 3; ++i) {
    double from = chapters[i]["time"], to = chapters[i + 1]["time"];
    if (to - from >= 15) shorts.push_back("Фрагмент " + clock(from) + "–" + clock(std::min(to, from + 60)) + ": " +
                                          chapters[i]["title"].get<std::string>());
  }

  return {
      {"generated_by", "draft"},
      {"recommended_title", title},
      {"titles", nlohmann::json::array({title})},
      {"description", description},
      {"chapters", chapters},
      {"tags", tags},
      {"hashtags", hashtags},
      {"pinned_comment", ""},
      {"thumbnail_concepts", nlohmann::json::array({"Кадр із відео з великою назвою", "Обличчя крупним планом і коротка фраза"})},
      {"recommendation_fit_score", "—"},
      {"retention_risk_score", "—"},
      {"growth_notes", nlohmann::json::array({"Чернетку зроблено без мовної моделі: перепишіть назву й опис під свою аудиторію."})},
      {"policy_risks", nlohmann::json::array()},
      {"publishing_checklist", checklist},
      {"shorts_ideas", shorts},
  };
}

nlohmann::json make_package(const PackageContext& context, PackageAuthor* author, CancelToken& cancel) {
  nlohmann::json draft = draft_package(context);
  if (!author) return draft;
  try {
    nlohmann::json written = author->write(context, cancel);
    if (!written.is_object()) throw std::runtime_error("language model answered without a package object");
    // Keys the author left out or set to null take the draft's value, and the author's extra keys
    // stay.
    for (auto& [key, value] : draft.items()) {
      if (!written.contains(key) || written[key].is_null()) written[key] = value;
    }
    written["generated_by"] = author->name();
    written.erase("llm_error");
    return written;
  } catch (const PipelineError& e) {
    // Cancellation propagates, while other failures keep the draft and record why.
    if (e.kind() == PipelineErrc::cancelled) throw;
    draft["llm_error"] = e.job_error();
  } catch (const std::exception& e) {
    draft["llm_error"] = e.what();
  }
  return draft;
}

}  // namespace velmora::pipeline
