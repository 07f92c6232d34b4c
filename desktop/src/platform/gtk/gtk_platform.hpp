#pragma once
// Entry point of the GTK 3 + WebKitGTK 4.1 back end. Free of toolkit headers on purpose.

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/platform.hpp"

namespace corvane::platform::gtk {

struct Options {
  // The application identifier: the program name GTK reports to the desktop (it matches the
  // .desktop file) and the folder of the web views' default website data and caches.
  std::string app_id;
  // The event loop refuses to run on any other thread than this one, when given.
  std::optional<std::thread::id> first_thread;
  // Lets WebKitGTK's WebDriver drive the program (WebKit's automation mode): the web context
  // allows automation, the web views are created controlled by it, and a session's browsing
  // context is the first window's web view. Only test builds of the host ask for it.
  bool automation = false;
};

// Needs no display until the first window or run().
std::unique_ptr<Platform> make_platform(const Options& options);

// The HTTP client alone (libsoup 3); needs no display.
std::unique_ptr<HttpClient> make_http_client();

}  // namespace corvane::platform::gtk
