/*
 * Runs the GTK application around one shared Shell state. run_application checks for a display,
 * registers the engine commands on the Shell's channel, and passes the Shell by address to the
 * startup and activate handlers before entering the event loop. Startup installs the menu, the
 * default icon and the asset scheme. Activate opens the main window the first time and only
 * presents it after that.
 */
#include "gtk/shell_application.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "assets/path_resolution.hpp"
#include "channel/command_channel.hpp"
#include "engine/engine_commands.hpp"
#include "gtk/app_menu.hpp"
#include "gtk/asset_scheme.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/main_window.hpp"

namespace velmora::gtk {
namespace {

// Lives on run_application's stack, which outlasts g_application_run, so the handlers' pointer
// stays valid for the whole loop.
struct Shell {
  const core::AppDescription& description;
  channel::CommandChannel channel;
  GtkWindow* window = nullptr;
};

void on_startup(GApplication* application, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  install_app_menu(GTK_APPLICATION(application), shell->description);
  gtk_window_set_default_icon_name(std::string(shell->description.identifier).c_str());
  register_asset_scheme(webkit_web_context_get_default(), shell->description.assets);
}

void on_activate(GApplication* application, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window == nullptr) {
    shell->window = open_main_window(GTK_APPLICATION(application), shell->description, shell->channel);
  } else {
    gtk_window_present(shell->window);
  }
}

}  // namespace

void run_application(const core::AppDescription& description) {
  if (!gtk_init_check()) throw ShellError("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");

  // Commands are registered before the loop starts, so the window's bridge can reach them from its
  // first call.
  Shell shell{.description = description, .channel = {}};
  engine::register_engine_commands(shell.channel);

  const auto application =
      take_ref(gtk_application_new(std::string(description.identifier).c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application.get(), "startup", G_CALLBACK(on_startup), &shell);
  g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &shell);
  // No arguments are passed, so GApplication has no command line to parse.
  const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
  if (status != 0) throw ShellError("the event loop ended with status " + std::to_string(status));
}

}  // namespace velmora::gtk
