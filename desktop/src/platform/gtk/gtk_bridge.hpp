#pragma once
// The parts of the GTK back end that the IPC bridge relies on: the navigation rule of a web
// view and the native file dialogs.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace corvane::platform::gtk {

// Refuses every navigation (main frame, subframes, new windows) whose URI `allow` refuses.
void guard_navigation(WebKitWebView* view, std::function<bool(const std::string&)> allow);

std::unique_ptr<Dialogs> make_dialogs();

}  // namespace corvane::platform::gtk
