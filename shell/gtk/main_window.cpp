/*
 * Creates the single application window. open_main_window assembles a persistent network session,
 * the page settings and a user content manager carrying the command bridge, then builds the web
 * view from them and installs the navigation and download policies. It wraps the view in an
 * application window sized from the description, adds the window actions and loads the host page
 * from the application origin.
 */
#include "gtk/main_window.hpp"

#include <webkit/webkit.h>

#include <string>

#include "assets/path_resolution.hpp"
#include "gtk/app_menu.hpp"
#include "gtk/command_bridge.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/outside_links.hpp"

namespace velmora::gtk {
namespace {

// Local storage persists here between runs, under the application identifier.
GObjectPtr<WebKitNetworkSession> persistent_session(const core::AppDescription& description) {
  const std::string identifier(description.identifier);
  // Both folders are named after the identifier, and the GCharPtr owners free the built paths once
  // the session has been created.
  const GCharPtr data(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  const GCharPtr cache(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  return take_ref(webkit_network_session_new(data.get(), cache.get()));
}

GObjectPtr<WebKitSettings> page_settings() {
  auto settings = take_ref(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  // Developer extras stay off, so the web inspector is not offered in the page.
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  return settings;
}

}  // namespace

GtkWindow* open_main_window(GtkApplication* application, const core::AppDescription& description,
                            const channel::CommandChannel& channel) {
  // These smart-pointer locals release only this function's references when it returns.
  const auto session = persistent_session(description);
  const auto settings = page_settings();
  const auto content = take_ref(webkit_user_content_manager_new());
  // The bridge is attached before the view exists, so its document-start script is already in
  // place for the first load.
  attach_command_bridge(content.get(), channel);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session.get(), "settings",
                                            settings.get(), "user-content-manager", content.get(), nullptr));
  // The policies are connected before load_uri, so every navigation, the first one included,
  // passes through on_decide_policy.
  keep_application_page(view, session.get());

  const core::WindowSettings& settings_of_window = description.window;
  GtkWidget* window = gtk_application_window_new(application);
  gtk_widget_set_name(window, std::string(settings_of_window.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window), std::string(settings_of_window.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), settings_of_window.width, settings_of_window.height);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
  // The minimum is a size request on the content, which GTK turns into the window's minimum size.
  gtk_widget_set_size_request(GTK_WIDGET(view), settings_of_window.min_width, settings_of_window.min_height);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  add_window_actions(GTK_APPLICATION_WINDOW(window), view);

  // The page is loaded only after the window and its actions are set up, and the address resolves
  // through the asset scheme that startup registered.
  webkit_web_view_load_uri(view, assets::app_address(assets::host_page_key).c_str());
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return GTK_WINDOW(window);
}

}  // namespace velmora::gtk
