#pragma once
// The host's start-up, from the application context to the running event loop.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/context.hpp"
#include "framework/app.hpp"
#include "lib/context_thread.hpp"
#include "lib/folders.hpp"
#include "platform/platform.hpp"
#include "web_update/web_updates.hpp"

namespace corvane {

// What start-up takes from outside; the program uses the real ones, tests their own.
struct Startup {
  std::function<config::Context()> build_context = config::build_context;
  std::size_t context_stack_size = kContextStackSize;
  std::function<std::unique_ptr<platform::Platform>(const config::Context&)> make_platform;
};

// Registers the plugins, the setup hook, the managed states and the handlers, in that order.
void assemble(framework::AppBuilder& builder, const Folders& folders, std::shared_ptr<WebUpdates> web_updates);

// Runs start-up and the event loop; answers the process's exit code. A fatal error writes one
// line to standard error and ends the process with exit code 101.
int run_startup(const Startup& startup);

// The program's start-up with the real context and the GTK back end, started with `args` (the
// command line after the program's name); ends the process.
[[noreturn]] void run(const std::vector<std::string>& args);

}  // namespace corvane
