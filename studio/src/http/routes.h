/*
 * Declares the functions that attach each group of routes to one server sharing one ApiContext.
 * add_ui_routes registers a catch-all pattern, so it must come after the others or it would answer
 * their paths.
 */
#pragma once

#include <httplib.h>

#include <filesystem>

#include "http/api_context.h"

namespace velmora::http {

void add_account_routes(httplib::Server& server, ApiContext& ctx);
void add_workspace_routes(httplib::Server& server, ApiContext& ctx);
void add_job_routes(httplib::Server& server, ApiContext& ctx);
void add_agent_routes(httplib::Server& server, ApiContext& ctx);
void add_media_routes(httplib::Server& server, ApiContext& ctx);
void add_admin_routes(httplib::Server& server, ApiContext& ctx);
// Last: everything outside /api/ is the interface.
void add_ui_routes(httplib::Server& server, const std::filesystem::path& ui_dir);

}  // namespace velmora::http
