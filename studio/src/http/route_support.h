#pragma once

#include <httplib.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "http/api_context.h"

namespace velmora::http {

void send_json(httplib::Response& res, const nlohmann::json& body, int status = 200);
void send_error(httplib::Response& res, int status, const std::string& detail);
// The JSON body of a request; an ApiError with status 400 when it is not JSON.
nlohmann::json json_body(const httplib::Request& req);
std::string text_field(const nlohmann::json& body, const char* name);
// The session token from "Authorization: Bearer …", or from the query when allowed.
std::string request_token(const httplib::Request& req, bool allow_query);
// The signed-in user; an ApiError with status 401 otherwise.
store::User require_user(ApiContext& ctx, const httplib::Request& req, bool allow_query = false);

// Runs a route and turns an ApiError into its JSON answer.
httplib::Server::Handler guarded(std::function<void(const httplib::Request&, httplib::Response&)> route);

}  // namespace velmora::http
