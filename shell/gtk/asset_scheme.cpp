/*
 * Serves the embedded, Brotli-compressed assets to WebKit under the application's custom scheme.
 * register_asset_scheme hands the table to WebKit as the handler's user data and marks the scheme
 * secure and CORS-enabled. serve_asset then runs for each request: it maps the URI to a path,
 * resolves and decompresses the asset, and answers with a 200 response carrying the asset's media
 * type. A URI outside the application origin, or an asset that will not decompress, ends the
 * request with a GIO error instead.
 */
#include "gtk/asset_scheme.hpp"

#include <string>

#include "assets/brotli_codec.hpp"
#include "assets/path_resolution.hpp"
#include "gtk/gobject_ptr.hpp"

namespace velmora::gtk {
namespace {

void finish_with_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, code, message.c_str());
  // Finishing the request does not take over the error, so it is freed right after.
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer table_pointer) {
  const auto& table = *static_cast<const assets::AssetTable*>(table_pointer);
  const std::optional<std::string> path = assets::app_request_path(webkit_uri_scheme_request_get_uri(request));
  if (!path) {
    finish_with_error(request, G_IO_ERROR_NOT_FOUND, "only " + assets::app_address("") + " is served");
    return;
  }
  // resolve_asset returns a reference, so there is always an entry; the tests show that unknown
  // paths get the host page.
  const assets::EmbeddedAsset& asset = assets::resolve_asset(table, *path);
  std::string content;
  try {
    content = assets::brotli_decompress(asset.compressed);
  } catch (const assets::BrotliError& e) {
    finish_with_error(request, G_IO_ERROR_INVALID_DATA, std::string(asset.key) + ": " + e.what());
    return;
  }
  const gsize length = content.size();
  // The decompressed text moves to the heap so the GBytes can borrow its buffer without a copy.
  // The free function deletes the string once the last reference to the bytes is dropped.
  auto* owned = new std::string(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer s) { delete static_cast<std::string*>(s); }, owned);
  const auto stream = take_ref(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference to the bytes, so dropping this one keeps the string alive
  // until the stream is done with it.
  g_bytes_unref(bytes);
  const auto response = take_ref(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(asset.media_type).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const assets::AssetTable& table) {
  const std::string scheme(assets::app_scheme);
  // WebKit takes the user data as a gpointer, and serve_asset only reads the table. No destroy
  // notify is given, so the context never releases the table.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_asset, const_cast<assets::AssetTable*>(&table),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace velmora::gtk
