/*
 * Exposes a job's agent chat. GET lists the caller's message history for the job id taken from the
 * path. POST sends the body's message field and answers with the reply and the applied value.
 */
#include "http/route_support.h"
#include "http/routes.h"

namespace velmora::http {

namespace {

nlohmann::json message_json(const store::AgentMessage& message) {
  // Actions are stored as JSON text. Parsing without exceptions turns bad or empty text into a
  // discarded value, which is not an array, so it becomes an empty array and the rest of the
  // history is still sent.
  auto actions = nlohmann::json::parse(message.actions, nullptr, false);
  if (!actions.is_array()) actions = nlohmann::json::array();
  return {{"id", message.id},
          {"role", message.role},
          {"content", message.content},
          {"actions", actions},
          {"created_at", message.created_at}};
}

}  // namespace

void add_agent_routes(httplib::Server& server, ApiContext& ctx) {
  server.Get(R"(/api/jobs/([^/]+)/agent)", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    nlohmann::json messages = nlohmann::json::array();
    for (const auto& message : ctx.agent.history(user, req.matches[1])) messages.push_back(message_json(message));
    send_json(res, messages);
  }));
  server.Post(R"(/api/jobs/([^/]+)/agent)", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    const auto answer = ctx.agent.send(user, req.matches[1], text_field(json_body(req), "message"));
    send_json(res, {{"reply", answer.reply}, {"applied", answer.applied}});
  }));
}

}  // namespace velmora::http
