#include "http/route_support.h"
#include "http/routes.h"

namespace velmora::http {

void add_agent_routes(httplib::Server& server, ApiContext& ctx) {
  // Nothing can be written to the chat until the editor is attached, so its history is empty.
  server.Get(R"(/api/jobs/([^/]+)/agent)", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    ctx.jobs.get(user, req.matches[1]);
    send_json(res, nlohmann::json::array());
  }));
  server.Post(R"(/api/jobs/([^/]+)/agent)", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    ctx.jobs.get(user, req.matches[1]);
    send_error(res, 501, "ІІ-редактор ще не підключено до цього рушія");
  }));
}

}  // namespace velmora::http
