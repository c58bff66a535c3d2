/*
 * Builds the application's menu bar and keyboard shortcuts, and the actions that its items name.
 * The about and quit actions are added to the GtkApplication and receive the description; close,
 * minimize, zoom and full screen are added to each window, and the editing actions forward to that
 * window's web view. install_app_menu runs once for the application, and add_window_actions must
 * run for every window, because a "win." item or shortcut acts only in a window that holds the
 * action.
 */
#include "gtk/app_menu.hpp"

#include <string>

#include "gtk/gobject_ptr.hpp"

namespace velmora::gtk {
namespace {

struct MenuItem {
  const char* label;  // nullptr starts a new section, drawn as a separator
  const char* action;
};

// A null label closes the current section and opens a new one; the last section is always
// appended, even if empty. The caller owns the returned menu.
GMenu* submenu(std::initializer_list<MenuItem> items) {
  GMenu* menu = g_menu_new();
  GMenu* section = g_menu_new();
  for (const MenuItem& item : items) {
    if (item.label == nullptr) {
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
      // The parent menu keeps its own reference to the section, so the local one is released.
      g_object_unref(section);
      section = g_menu_new();
    } else {
      g_menu_append(section, item.label, item.action);
    }
  }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  g_object_unref(section);
  return menu;
}

void append_submenu(GMenu* bar, const char* title, GMenu* menu) {
  g_menu_append_submenu(bar, title, G_MENU_MODEL(menu));
  g_object_unref(menu);
}

// data is the description registered in install_app_menu; its views are copied into strings
// because GTK needs NUL-terminated text.
void show_about(GSimpleAction*, GVariant*, gpointer data) {
  const auto* description = static_cast<const core::AppDescription*>(data);
  // The dialog is attached to the application's active window.
  GtkApplication* application = GTK_APPLICATION(g_application_get_default());
  const std::string name(description->product_name);
  const std::string version(description->version);
  const std::string summary(description->summary);
  // The identifier also serves as the logo's icon name.
  const std::string icon(description->identifier);
  gtk_show_about_dialog(gtk_application_get_active_window(application), "program-name", name.c_str(), "version",
                        version.c_str(), "comments", summary.c_str(), "logo-icon-name", icon.c_str(), nullptr);
}

void quit(GSimpleAction*, GVariant*, gpointer) { g_application_quit(g_application_get_default()); }

// Turns a function on GtkWindow into an action callback, taking the window from the action's user
// data.
template <auto Action>
void on_window(GSimpleAction*, GVariant*, gpointer window) {
  Action(GTK_WINDOW(window));
}

void toggle_zoom(GtkWindow* window) {
  gtk_window_is_maximized(window) ? gtk_window_unmaximize(window) : gtk_window_maximize(window);
}

void toggle_full_screen(GtkWindow* window) {
  gtk_window_is_fullscreen(window) ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
}

void edit_page(GSimpleAction* action, GVariant*, gpointer view) {
  // The action's name is itself the editing command, so this one callback serves all six edit
  // actions.
  webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), g_action_get_name(G_ACTION(action)));
}

}  // namespace

void install_app_menu(GtkApplication* application, const core::AppDescription& description) {
  const GActionEntry app_actions[] = {
      {"about", show_about, nullptr, nullptr, nullptr, {}},
      {"quit", quit, nullptr, nullptr, nullptr, {}},
  };
  // Only the address of description is stored, so the description must outlive the application;
  // the const_cast is needed only because user data is a non-const pointer, and show_about only
  // reads it.
  g_action_map_add_action_entries(G_ACTION_MAP(application), app_actions, G_N_ELEMENTS(app_actions),
                                  const_cast<core::AppDescription*>(&description));

  const std::string product(description.product_name);
  // The about label joins "About", the product name and the version with spaces.
  const std::string about = "About " + product + " " + std::string(description.version);
  GMenu* bar = g_menu_new();
  // The {nullptr, nullptr} entry puts the quit item in a section of its own, drawn below a
  // separator.
  append_submenu(bar, product.c_str(), submenu({{about.c_str(), "app.about"}, {nullptr, nullptr},
                                                {"Quit", "app.quit"}}));
  append_submenu(bar, "File", submenu({{"Close Window", "win.close"}}));
  append_submenu(bar, "Edit",
                 submenu({{"Undo", "win.Undo"}, {"Redo", "win.Redo"}, {nullptr, nullptr},
                          {"Cut", "win.Cut"}, {"Copy", "win.Copy"}, {"Paste", "win.Paste"},
                          {"Select All", "win.SelectAll"}}));
  append_submenu(bar, "View", submenu({{"Enter Full Screen", "win.fullscreen"}}));
  append_submenu(bar, "Window", submenu({{"Minimize", "win.minimize"}, {"Zoom", "win.zoom"},
                                        {nullptr, nullptr}, {"Close Window", "win.close"}}));
  // Help has no items.
  append_submenu(bar, "Help", g_menu_new());
  // The application keeps its own reference to the menu bar, so the local one is dropped.
  gtk_application_set_menubar(application, G_MENU_MODEL(bar));
  g_object_unref(bar);

  struct Shortcut {
    const char* action;
    // Room for two accelerators and the terminating nullptr, as Redo uses.
    const char* keys[3];  // ends with nullptr, as GTK expects
  };
  // Each shortcut targets one of the action names registered here or in add_window_actions.
  static const Shortcut shortcuts[] = {
      {"app.quit", {"<Control>q", nullptr}},       {"win.close", {"<Control>w", nullptr}},
      {"win.Undo", {"<Control>z", nullptr}},       {"win.Redo", {"<Control><Shift>z", "<Control>y", nullptr}},
      {"win.Cut", {"<Control>x", nullptr}},        {"win.Copy", {"<Control>c", nullptr}},
      {"win.Paste", {"<Control>v", nullptr}},      {"win.SelectAll", {"<Control>a", nullptr}},
      {"win.fullscreen", {"F11", nullptr}},        {"win.minimize", {"<Control>m", nullptr}},
  };
  for (const Shortcut& shortcut : shortcuts) {
    gtk_application_set_accels_for_action(application, shortcut.action, shortcut.keys);
  }
}

void add_window_actions(GtkApplicationWindow* window, WebKitWebView* view) {
  const GActionEntry window_actions[] = {
      {"close", on_window<gtk_window_close>, nullptr, nullptr, nullptr, {}},
      {"minimize", on_window<gtk_window_minimize>, nullptr, nullptr, nullptr, {}},
      {"zoom", on_window<toggle_zoom>, nullptr, nullptr, nullptr, {}},
      {"fullscreen", on_window<toggle_full_screen>, nullptr, nullptr, nullptr, {}},
  };
  // The window is the user data that on_window receives.
  g_action_map_add_action_entries(G_ACTION_MAP(window), window_actions, G_N_ELEMENTS(window_actions), window);

  // Action names are WebKit's editing command names.
  const GActionEntry edit_actions[] = {
      {WEBKIT_EDITING_COMMAND_UNDO, edit_page, nullptr, nullptr, nullptr, {}},
      {WEBKIT_EDITING_COMMAND_REDO, edit_page, nullptr, nullptr, nullptr, {}},
      {WEBKIT_EDITING_COMMAND_CUT, edit_page, nullptr, nullptr, nullptr, {}},
      {WEBKIT_EDITING_COMMAND_COPY, edit_page, nullptr, nullptr, nullptr, {}},
      {WEBKIT_EDITING_COMMAND_PASTE, edit_page, nullptr, nullptr, nullptr, {}},
      {WEBKIT_EDITING_COMMAND_SELECT_ALL, edit_page, nullptr, nullptr, nullptr, {}},
  };
  // The web view is the user data that edit_page receives.
  g_action_map_add_action_entries(G_ACTION_MAP(window), edit_actions, G_N_ELEMENTS(edit_actions), view);
}

}  // namespace velmora::gtk
