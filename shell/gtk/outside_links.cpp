/*
 * Keeps the web view on the application's own pages. on_decide_policy lets application and http(s)
 * navigations proceed, sends other schemes and every new-window request to the system browser, and
 * handles main-frame responses from outside the application origin: HTML pages open in the browser
 * and anything else becomes a download. on_create treats windows opened by scripts the same way.
 * Downloads announced by the session get a destination in the user's download folder chosen by
 * free_destination, and failures are logged as warnings.
 */
#include "gtk/outside_links.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>

#include "assets/path_resolution.hpp"
#include "gtk/gobject_ptr.hpp"

namespace velmora::gtk {
namespace {

namespace fs = std::filesystem;

bool is_application_address(const char* uri) {
  return uri != nullptr && assets::app_request_path(uri).has_value();
}

void open_in_system_browser(const char* uri) {
  // about:blank and a missing URI are dropped instead of being handed to the desktop.
  if (uri == nullptr || g_strcmp0(uri, "about:blank") == 0) return;
  // The launch is asynchronous so the UI does not wait on it, and a failure only logs a warning.
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          g_warning("Could not open the address in a browser: %s", error->message);
          g_error_free(error);
        }
      },
      nullptr);
}

bool is_web_page(WebKitURIResponse* response) {
  const char* mime = webkit_uri_response_get_mime_type(response);
  // Only these two MIME types count as pages. A null MIME type matches neither, so that response
  // is downloaded.
  return g_strcmp0(mime, "text/html") == 0 || g_strcmp0(mime, "application/xhtml+xml") == 0;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (is_application_address(uri) || g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "https://")) {
        // An outside http(s) address is judged by its response: a file is saved, a page goes to the browser.
        webkit_policy_decision_use(decision);
      } else {
        // Any other scheme never loads in the view and goes to the desktop's handler instead.
        webkit_policy_decision_ignore(decision);
        open_in_system_browser(uri);
      }
      // Returning TRUE marks the decision as made, so WebKit applies no default.
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      webkit_policy_decision_ignore(decision);
      open_in_system_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      // Subresources, subframes and the application's own responses keep WebKit's default handling
      // by returning FALSE.
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision) ||
          is_application_address(webkit_uri_response_get_uri(response))) {
        return FALSE;
      }
      if (is_web_page(response)) {
        webkit_policy_decision_ignore(decision);
        open_in_system_browser(webkit_uri_response_get_uri(response));
      } else {
        // Content from outside that is not a page, such as a linked PDF, is downloaded, and the
        // session's download-started handler then picks its path.
        webkit_policy_decision_download(decision);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// Scripts' window.open() asks for a new web view instead of a policy decision.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  open_in_system_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  // Returning null means no new web view is created.
  return nullptr;
}

// "name.ext", then "name (1).ext", … so an earlier download is never overwritten.
std::string free_destination(const fs::path& folder, const char* suggested) {
  // Only the last component of the suggestion is kept, so "../x" becomes "x", and an empty or
  // missing suggestion becomes "download".
  fs::path name = fs::path(suggested && *suggested ? suggested : "download").filename();
  // A suggestion ending in a slash has an empty filename, and "." or ".." would name a folder, so
  // all three fall back to "download".
  if (name.empty() || name == "." || name == "..") name = "download";
  fs::path candidate = folder / name;
  // For example, if "archive.tar.gz" is taken, the stem "archive.tar" and the extension ".gz" give
  // "archive.tar (1).gz", then "archive.tar (2).gz".
  for (int n = 1; fs::exists(candidate); ++n) {
    candidate = folder / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
  }
  return candidate.string();
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // The home folder is used when no download folder is configured.
  const fs::path folder = downloads ? downloads : g_get_home_dir();
  std::error_code ignored;
  // The error_code overload keeps a failure here from throwing inside the GTK callback.
  fs::create_directories(folder, ignored);
  // Overwriting is refused as well, on top of choosing a free name.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, free_destination(folder, suggested).c_str());
  // TRUE tells WebKit the destination has been set.
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  g_warning("Download of %s failed: %s", webkit_uri_request_get_uri(webkit_download_get_request(download)),
            error->message);
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  // The handlers are connected to each download, since every WebKitDownload is its own object.
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

}  // namespace

void keep_application_page(WebKitWebView* view, WebKitNetworkSession* session) {
  // None of the handlers take user data, so nothing has to outlive the view or the session.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace velmora::gtk
