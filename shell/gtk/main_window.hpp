#pragma once

#include <gtk/gtk.h>

#include "channel/command_channel.hpp"
#include "core/app_description.hpp"

namespace velmora::gtk {

// The one window "main": its web view, persistent storage, marker, command channel and policies,
// showing the start page. Closing it ends the application.
GtkWindow* open_main_window(GtkApplication* application, const core::AppDescription& description,
                            const channel::CommandChannel& channel);

}  // namespace velmora::gtk
