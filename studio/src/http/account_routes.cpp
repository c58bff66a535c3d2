/*
 * Registers the account endpoints. Register and login each answer with a token, me answers with
 * the caller and their usage, and password changes the caller's password. Every handler runs
 * inside guarded, and the handlers that need a signed-in user resolve it through require_user
 * before they call the account service.
 */
#include "http/records.h"
#include "http/route_support.h"
#include "http/routes.h"

namespace velmora::http {

void add_account_routes(httplib::Server& server, ApiContext& ctx) {
  server.Post("/api/auth/register", guarded([&ctx](const auto& req, auto& res) {
    const auto body = json_body(req);
    const auto token = ctx.accounts.register_user(text_field(body, "email"),
                                                  text_field(body, "password"),
                                                  text_field(body, "name"));
    send_json(res, {{"token", token}});
  }));
  server.Post("/api/auth/login", guarded([&ctx](const auto& req, auto& res) {
    const auto body = json_body(req);
    send_json(res, {{"token", ctx.accounts.login(text_field(body, "email"),
                                                 text_field(body, "password"))}});
  }));
  server.Get("/api/auth/me", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    send_json(res, me_json(user, ctx.accounts.usage(user)));
  }));
  server.Post("/api/auth/password", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    const auto body = json_body(req);
    // The caller's own request token goes to change_password along with the current and new
    // passwords from the body.
    ctx.accounts.change_password(user, request_token(req, false), text_field(body, "current"),
                                 text_field(body, "new"));
    send_json(res, {{"ok", true}});
  }));
}

}  // namespace velmora::http
