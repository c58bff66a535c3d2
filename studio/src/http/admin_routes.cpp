/*
 * Registers the admin endpoints for reading and saving settings, listing and updating users, and
 * the codex status and actions. Every handler first goes through require_admin, so no service is
 * touched until the caller passes AdminService::require_admin. Settings are taken only as a JSON
 * object whose values are all strings. Codex status always reports not connected with an empty
 * email, and the three codex actions answer 501.
 */
#include "http/records.h"
#include "http/route_support.h"
#include "http/routes.h"
#include "services/api_error.h"

namespace velmora::http {

namespace {

constexpr const char* kCodexUnsupported =
    "Підключення ChatGPT через Codex ще не підтримується цим рушієм";

// Resolves the signed-in user, hands it to AdminService::require_admin, and returns the same user
// when that call does not throw.
store::User require_admin(ApiContext& ctx, const httplib::Request& req) {
  auto user = require_user(ctx, req);
  services::AdminService::require_admin(user);
  return user;
}

}  // namespace

void add_admin_routes(httplib::Server& server, ApiContext& ctx) {
  server.Get("/api/admin/settings", guarded([&ctx](const auto& req, auto& res) {
    require_admin(ctx, req);
    send_json(res, ctx.settings.view());
  }));
  server.Put("/api/admin/settings", guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
    require_admin(ctx, req);
    const auto body = json_body(req);
    if (!body.is_object()) throw services::ApiError(400, "Налаштування мають бути JSON-об'єктом");
    services::SettingsMap entries;
    // Every value is checked before save is called, so a single non-string value rejects the whole
    // request with 400 and no setting is saved.
    for (const auto& [key, value] : body.items()) {
      if (!value.is_string()) {
        throw services::ApiError(400, "Значення налаштування «" + key + "» має бути текстом");
      }
      entries[key] = value.get<std::string>();
    }
    ctx.settings.save(entries);
    send_json(res, {{"ok", true}});
  }));
  server.Get("/api/admin/users", guarded([&ctx](const auto& req, auto& res) {
    require_admin(ctx, req);
    auto list = nlohmann::json::array();
    for (const auto& user : ctx.admin.users()) list.push_back(admin_user_json(user));
    send_json(res, list);
  }));
  server.Put(R"(/api/admin/users/([^/]+))", guarded([&ctx](const auto& req, auto& res) {
    require_admin(ctx, req);
    ctx.admin.update_user(req.matches[1], json_body(req));
    send_json(res, {{"ok", true}});
  }));
  server.Get("/api/admin/codex/status", guarded([&ctx](const auto& req, auto& res) {
    require_admin(ctx, req);
    send_json(res, {{"connected", false}, {"email", ""}});
  }));
  // The three codex actions share one handler that does the admin check first, so a non-admin is
  // refused before reaching the 501.
  for (const char* path :
       {"/api/admin/codex/start", "/api/admin/codex/test", "/api/admin/codex/disconnect"}) {
    server.Post(path, guarded([&ctx](const auto& req, auto& res) {
      require_admin(ctx, req);
      send_error(res, 501, kCodexUnsupported);
    }));
  }
}

}  // namespace velmora::http
