#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "core/app_description.hpp"

namespace velmora::gtk {

// The menu bar: Velmora (About, Quit), File, Edit, View, Window and Help, with their shortcuts.
void install_app_menu(GtkApplication* application, const core::AppDescription& description);

// The window's actions behind File, Edit, View and Window; Edit acts on the page's focused field.
void add_window_actions(GtkApplicationWindow* window, WebKitWebView* view);

}  // namespace velmora::gtk
