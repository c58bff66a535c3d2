#pragma once

#include <webkit/webkit.h>

namespace velmora::gtk {

// Keeps the application page in place: files the page links to are saved into the user's
// download folder, and any other outside address opens in the system browser.
void keep_application_page(WebKitWebView* view, WebKitNetworkSession* session);

}  // namespace velmora::gtk
