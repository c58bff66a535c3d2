#pragma once

#include <webkit/webkit.h>

#include "channel/command_channel.hpp"

namespace velmora::gtk {

// Defines window.__DESKTOP_SHELL__ at document start and answers its invoke() calls from `channel`.
// Commands run on a worker thread, so a long `start_engine` leaves the window responsive.
void attach_command_bridge(WebKitUserContentManager* content, const channel::CommandChannel& channel);

}  // namespace velmora::gtk
