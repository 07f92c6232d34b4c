#pragma once
// Carries IPC requests of our scheme to the router and its answers back to the page.

#include <webkit2/webkit2.h>

#include <functional>

#include "framework/ipc_router.hpp"

namespace corvane::gtk {

class BridgeWindow;

// Finds our window of a web view; null for a web view that is none of ours.
using WindowOf = std::function<BridgeWindow*(WebKitWebView*)>;

// Answers true when the request is an IPC request (and takes care of it); false leaves the
// request to the asset protocol.
bool handle_ipc_request(WebKitURISchemeRequest* request, IpcRouter& router, const WindowOf& window_of);

}  // namespace corvane::gtk
