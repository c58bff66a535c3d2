/*
 * Handles one chat turn about a job and reads back the job's conversation. send trims the message
 * and checks its size. It then loads the job, which throws for a missing or foreign job, and
 * passes the text with the job's plan to the editor model. Any memories the model returns are
 * stored, and cut-strength requests that the job's upload wishes override are dropped. The job is
 * then rerendered, its metadata regenerated, or left unchanged. A refusal from that step, other
 * than 404, becomes part of the reply, and the exchange is stored with the names of the applied
 * actions.
 */
#include "agent/chat_service.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "agent/job_reading.hpp"
#include "agent/reply.hpp"
#include "agent/text.hpp"
#include "pipeline/cut_settings.hpp"
#include "services/api_error.h"

namespace velmora::agent {
namespace {

constexpr std::size_t kMaxMessageCharacters = 4000;

// Only ASCII space, tab, CR and LF are trimmed: "  ріж\n" becomes "ріж", while other white space
// stays.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool has(const Interpretation& interpretation, ActionType type) {
  return std::any_of(interpretation.actions.begin(), interpretation.actions.end(),
                     [type](const Action& a) { return a.type == type; });
}

// Every restore the plan already has plus the new ones, in the plan's order.
nlohmann::json restored_after(const JobContext& context, const Interpretation& interpretation) {
  std::vector<std::string> wanted;
  for (const auto& action : interpretation.actions)
    if (action.type == ActionType::restore_segments)
      wanted.insert(wanted.end(), action.segment_ids.begin(), action.segment_ids.end());
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& segment : context.segments)
    if (segment.restored || std::find(wanted.begin(), wanted.end(), segment.id) != wanted.end()) ids.push_back(segment.id);
  return ids;
}

// The job's own wishes outrank remembered style when it is planned again.
std::optional<std::string> strength_held_by_wishes(const store::JobRecord& job, ActionType requested) {
  // Only the job's prompt is read, with no memories. When it gives normal, any change is allowed.
  // A request that moves toward the strength the prompt already set is also allowed: a cut_more on
  // a job whose prompt gives dense passes, while a cut_more on a gentle job is held with this
  // remark.
  const auto from_wishes = pipeline::strength_from_wishes(job.prompt, {});
  if (from_wishes == pipeline::CutStrength::normal) return std::nullopt;
  const auto wanted = requested == ActionType::cut_more ? pipeline::CutStrength::dense : pipeline::CutStrength::gentle;
  if (from_wishes == wanted) return std::nullopt;
  return "Щільність цього відео задають побажання, з якими його завантажили, тож тут вона не зміниться.";
}

// The project id must be the whole string as a decimal integer, so "12a" and an empty id both give
// nullopt, and the memory is then stored with no project.
std::optional<int64_t> project_of(const Memory& memory) {
  if (memory.project_id.empty()) return std::nullopt;
  int64_t id = 0;
  const char* end = memory.project_id.data() + memory.project_id.size();
  const auto [ptr, error] = std::from_chars(memory.project_id.data(), end, id);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return id;
}

// A refusal message gets a final full stop so it reads as a sentence in the reply; an empty text
// stays empty.
std::string with_full_stop(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace

std::vector<store::AgentMessage> ChatService::history(const store::User& user, const std::string& job_id) {
  // The job is fetched only for its access check, which throws for a missing or foreign job before
  // any message is listed.
  jobs_.get(user, job_id);
  return messages_.list(job_id);
}

ChatAnswer ChatService::send(const store::User& user, const std::string& job_id, const std::string& message) {
  const std::string text = trimmed(message);
  if (text.empty()) throw services::ApiError(400, "Напишіть, що змінити у відео");
  // The limit counts decoded characters, not bytes: 4000 two-byte characters (8000 bytes) pass.
  // Both checks run before the job is loaded, so a bad message gets 400 even for a job the user
  // cannot see.
  if (decode_utf8(text).size() > kMaxMessageCharacters) throw services::ApiError(400, "Повідомлення задовге: до 4000 символів");

  const store::JobRecord job = jobs_.get(user, job_id);
  const JobContext context =
      read_job_context(job.edit_plan, job.result, job.project_id ? std::to_string(*job.project_id) : "");
  const Interpretation interpretation = model_.interpret(text, context);
  // Memories go first: planning the job again reads them.
  remember(user, interpretation.memories);

  Outcome outcome;
  // The copy is what gets applied, while the reply is still composed from the full interpretation,
  // so it can mention requests that were held back.
  Interpretation acted = interpretation;
  for (const ActionType strength : {ActionType::cut_more, ActionType::cut_less}) {
    if (!has(acted, strength)) continue;
    if (auto held = strength_held_by_wishes(job, strength)) {
      outcome.remarks.push_back(*held);
      // Every action of the held type is removed, so neither the render nor the applied list sees
      // it.
      std::erase_if(acted.actions, [strength](const Action& a) { return a.type == strength; });
    }
  }
  // rewrite_package is only run when nothing renders, because the render branch takes precedence
  // in the chain below.
  const bool render = has(acted, ActionType::restore_segments) || has(acted, ActionType::cut_more) ||
                      has(acted, ActionType::cut_less) || has(acted, ActionType::rerender);
  try {
    if (render)
      jobs_.rerender(user, job_id, restored_after(context, acted));
    else if (has(acted, ActionType::rewrite_package))
      jobs_.regenerate_metadata(user, job_id);
    // A new render makes the package again as well.
    for (const auto& action : acted.actions) outcome.applied.push_back(action.type);
    // A render implied by restore or by a strength change is reported as a rerender too, and
    // rerender is listed only once: a restore alone gives ["restore_segments","rerender"].
    if (render && !has(acted, ActionType::rerender)) outcome.applied.push_back(ActionType::rerender);
  } catch (const services::ApiError& refusal) {
    // A 404 propagates, so no exchange is stored for a job the user cannot reach. Any other
    // refusal, such as a job that is still rendering, is turned into reply text. The applied list
    // stays empty then, because the loop that fills it comes after the call that threw.
    if (refusal.status() == 404) throw;
    outcome.refusal = with_full_stop(refusal.what());
  }

  ChatAnswer answer{compose_reply(interpretation, context, outcome), {}};
  nlohmann::json actions = nlohmann::json::array();
  for (const ActionType type : outcome.applied) {
    answer.applied.emplace_back(action_name(type));
    actions.push_back({{"type", action_name(type)}});
  }
  // The stored user message is the trimmed text, not the raw input.
  messages_.add_exchange(job_id, text, answer.reply, actions.dump());
  return answer;
}

void ChatService::remember(const store::User& user, const std::vector<Memory>& memories) {
  if (memories.empty()) return;
  const auto known = memories_.list(user.id);
  for (const auto& memory : memories) {
    const auto project = project_of(memory);
    const auto same_scope = [&](const store::Memory& m) { return m.project_id == project && m.kind == memory.kind; };
    // A memory with the same project, kind and content as a stored one is skipped, so repeating a
    // wish stores it once.
    if (std::any_of(known.begin(), known.end(),
                    [&](const store::Memory& m) { return same_scope(m) && m.content == memory.content; }))
      continue;
    // One cut strength per scope: the newest wish replaces the older one.
    if (memory.kind == "cut_strength")
      for (const auto& old : known)
        if (same_scope(old)) memories_.remove(user.id, old.id);
    // Other kinds of memory accumulate within a scope; only cut_strength had its older entries
    // removed above.
    memories_.add(user.id, project, memory.kind, memory.content);
  }
}

}  // namespace velmora::agent
