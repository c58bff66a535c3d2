/*
 * Registers the project, template and memory endpoints. Each handler first calls require_user, so
 * a missing or invalid token throws and guarded answers 401 before any store is touched. Store
 * results pass through the record converters into JSON arrays.
 */
#include "http/records.h"
#include "http/route_support.h"
#include "http/routes.h"
#include "jobs/templates.h"

namespace velmora::http {

void add_workspace_routes(httplib::Server& server, ApiContext& ctx) {
  server.Get("/api/projects", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    auto list = nlohmann::json::array();
    for (const auto& project : ctx.projects.list(user)) list.push_back(project_json(project));
    send_json(res, list);
  }));
  server.Post("/api/projects", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    send_json(res, project_json(ctx.projects.create(user, text_field(json_body(req), "name"))));
  }));
  server.Get("/api/templates", guarded([&ctx](const auto& req, auto& res) {
    // The returned user is not needed; the call only enforces sign-in.
    require_user(ctx, req);
    auto list = nlohmann::json::array();
    for (const auto& item : jobs::builtin_templates()) {
      list.push_back({{"id", item.id},
                      {"name", item.name},
                      {"tagline", item.tagline},
                      {"description", item.description}});
    }
    send_json(res, list);
  }));
  server.Get("/api/memories", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    auto list = nlohmann::json::array();
    for (const auto& memory : ctx.memories.list(user)) list.push_back(memory_json(memory));
    send_json(res, list);
  }));
  server.Delete(R"(/api/memories/([^/]+))", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    // matches[1] is the id captured by ([^/]+) and is passed together with the user. The reply is
    // {"ok": true} whenever remove does not throw.
    ctx.memories.remove(user, req.matches[1]);
    send_json(res, {{"ok", true}});
  }));
}

}  // namespace velmora::http
