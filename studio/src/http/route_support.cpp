/*
 * Provides the helpers every API route shares. Bodies are parsed without exceptions and turned
 * into an ApiError when malformed. Tokens come from the bearer header or, if permitted, the query.
 * guarded wraps each handler so an ApiError thrown anywhere inside becomes a JSON {"detail": …}
 * reply with that error's status.
 */
#include "http/route_support.h"

#include "services/api_error.h"

namespace velmora::http {

using services::ApiError;

void send_json(httplib::Response& res, const nlohmann::json& body, int status) {
  res.status = status;
  // The replace handler substitutes invalid UTF-8 in strings instead of letting dump throw.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

void send_error(httplib::Response& res, int status, const std::string& detail) {
  send_json(res, {{"detail", detail}}, status);
}

nlohmann::json json_body(const httplib::Request& req) {
  // An empty body acts as an empty object, so text_field then returns "" for every field.
  if (req.body.empty()) return nlohmann::json::object();
  // With exceptions off, malformed input yields a discarded value rather than throwing.
  auto body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded()) throw ApiError(400, "Тіло запиту має бути коректним JSON");
  return body;
}

std::string text_field(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) throw ApiError(400, "Тіло запиту має бути JSON-об'єктом");
  auto it = body.find(name);
  // Absent and null both give "", which callers cannot tell apart from an empty string.
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string()) throw ApiError(400, std::string("Поле «") + name + "» має бути текстом");
  return it->get<std::string>();
}

std::string request_token(const httplib::Request& req, bool allow_query) {
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view bearer = "Bearer ";
  // The header must be strictly longer than "Bearer ", so a bare "Bearer " falls through to the
  // query. The prefix match is case-sensitive.
  if (header.size() > bearer.size() && header.compare(0, bearer.size(), bearer) == 0) {
    return header.substr(bearer.size());
  }
  // A valid bearer header always wins over the query parameter.
  if (allow_query && req.has_param("token")) return req.get_param_value("token");
  return {};
}

store::User require_user(ApiContext& ctx, const httplib::Request& req, bool allow_query) {
  auto user = ctx.accounts.authenticate(request_token(req, allow_query));
  if (!user) throw ApiError(401, "Потрібен вхід");
  return *user;
}

httplib::Server::Handler guarded(
    std::function<void(const httplib::Request&, httplib::Response&)> route) {
  return [route = std::move(route)](const httplib::Request& req, httplib::Response& res) {
    try {
      route(req, res);
    } catch (const ApiError& error) {
      send_error(res, error.status(), error.what());
    }
  };
}

}  // namespace velmora::http
