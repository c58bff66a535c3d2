/*
 * Registers the job endpoints: the list filtered by project_id, creation from a multipart upload,
 * and get, delete, cancel, retry, rerender and metadata regeneration for one job. Every handler
 * except creation runs inside guarded. Creation streams the upload into an UploadReceiver through
 * the content reader and catches ApiError itself.
 */
#include <iostream>

#include "http/records.h"
#include "http/route_support.h"
#include "http/routes.h"
#include "jobs/upload_receiver.h"
#include "services/api_error.h"

namespace velmora::http {

namespace {

// The user, the multipart type and the quota are all checked before the receiver is created or any
// body is read, so a refused request stages nothing.
void create_jobs(ApiContext& ctx, const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader& content) {
  const auto user = require_user(ctx, req);
  if (!req.is_multipart_form_data()) {
    throw services::ApiError(400, "Очікується форма multipart/form-data з файлами");
  }
  ctx.jobs.check_quota(user);
  jobs::UploadReceiver upload(ctx.jobs.files().staging_dir(), jobs::UploadLimits{});
  // Each part header opens a new part in the receiver, and each data chunk goes to the current
  // part; a false return from either callback stops the reading.
  const bool received = content(
      [&](const httplib::MultipartFormData& part) {
        return upload.begin_part(part.name, part.filename);
      },
      [&](const char* data, size_t size) { return upload.receive(data, size); });
  // finish is evaluated first, so it runs even after an early stop. A nonzero error_status means
  // the receiver rejected the upload with its own status; otherwise the client went away and 400
  // is sent.
  if (!upload.finish() || !received) {
    if (upload.error_status() != 0) throw services::ApiError(upload.error_status(), upload.error());
    std::cerr << "upload from client aborted; partial files removed\n";
    throw services::ApiError(400, "Завантаження перервано — файли не збережено");
  }
  auto list = nlohmann::json::array();
  for (const auto& job : ctx.jobs.create(user, upload)) list.push_back(job_json(job, true));
  send_json(res, {{"jobs", list}});
}

}  // namespace

void add_job_routes(httplib::Server& server, ApiContext& ctx) {
  server.Get("/api/jobs", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    auto list = nlohmann::json::array();
    for (const auto& job : ctx.jobs.list(user, req.get_param_value("project_id"))) {
      list.push_back(job_json(job, true));
    }
    send_json(res, list);
  }));
  // This handler is not wrapped in guarded, so exceptions other than ApiError reach the server's
  // exception handler and become a 500.
  server.Post("/api/jobs", [&ctx](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& content) {
    try {
      create_jobs(ctx, req, res, content);
    } catch (const services::ApiError& error) {
      send_error(res, error.status(), error.what());
    }
  });
  server.Get(R"(/api/jobs/([^/]+))", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    send_json(res, job_json(ctx.jobs.get(user, req.matches[1])));
  }));
  server.Delete(R"(/api/jobs/([^/]+))", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    ctx.jobs.remove(user, req.matches[1]);
    send_json(res, {{"ok", true}});
  }));
  server.Post(R"(/api/jobs/([^/]+)/cancel)", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    ctx.jobs.cancel(user, req.matches[1]);
    send_json(res, {{"ok", true}});
  }));
  server.Post(R"(/api/jobs/([^/]+)/retry)", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    ctx.jobs.retry(user, req.matches[1]);
    send_json(res, {{"ok", true}});
  }));
  server.Post(R"(/api/jobs/([^/]+)/rerender)", guarded([&ctx](const auto& req, auto& res) {
    const auto user = require_user(ctx, req);
    const auto body = json_body(req);
    // Only the presence of restored_segment_ids is checked here; its value is passed on as is.
    if (!body.is_object() || !body.contains("restored_segment_ids")) {
      throw services::ApiError(400, "Передайте restored_segment_ids — список фрагментів");
    }
    ctx.jobs.rerender(user, req.matches[1], body["restored_segment_ids"]);
    send_json(res, {{"ok", true}});
  }));
  server.Post(R"(/api/jobs/([^/]+)/regenerate_metadata)",
              guarded([&ctx](const auto& req, auto& res) {
                const auto user = require_user(ctx, req);
                ctx.jobs.regenerate_metadata(user, req.matches[1]);
                send_json(res, {{"ok", true}});
              }));
}

}  // namespace velmora::http
