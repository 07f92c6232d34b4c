/*
 * Takes the program from its context to a running event loop. run_startup builds the context,
 * makes the platform from it, picks the folders, loads the bundle store and puts the overlay over
 * the assets; assemble then wires plugins, states and handlers into the builder before the app is
 * built and run. The web-update store is shared between the managed states and the command
 * handler. A context, build or run that fails ends the process through die, so the code after each
 * check can use the value.
 */
#include "lib/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/plugins.hpp"
#include "lib/automation.hpp"
#include "lib/main_window.hpp"
#include "lib/page_recovery.hpp"
#include "lib/print_events.hpp"
#include "lib/preamble.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "lib/commands.hpp"
#include "lib/web_update_commands.hpp"
#include "unsaved/close_guard.hpp"
#include "unsaved/unsaved.hpp"
#include "web_update/bundle_assets.hpp"

namespace corvane {

namespace {

// Line breaks become spaces so that the message stays on one line. _Exit runs no destructors or
// exit handlers, hence the flush before it.
[[noreturn]] void die(std::string message) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace

void assemble(framework::AppBuilder& builder, const Folders& folders, std::shared_ptr<WebUpdates> web_updates) {
  builder.plugin(framework::make_opener_plugin())
      .plugin(framework::make_dialog_plugin())
      .plugin(framework::make_fs_plugin());
  // In portable mode no file access granted at run time outlives the run.
  if (!folders.portable) builder.plugin(framework::make_persisted_scope_plugin());
  builder.plugin(framework::make_updater_plugin(builder.context().config.updater));

  // The folder is copied into the hook, which runs later and so does not depend on the caller's
  // Folders.
  builder.setup([portable_data = folders.data_dir](framework::App& app) {
    return setup_main_window(app, portable_data);
  });

  // handle_page_gone fetches the Unsaved state from the app, so it has to be registered here.
  builder.manage(web_updates, "WebUpdates").manage(std::make_shared<Unsaved>(), "Unsaved");

  const config::Config& config = builder.context().config;
  platform::Platform& system = builder.platform();
  std::shared_ptr<AppUpdates> app_updates;
  // Without all three services app_updates stays null, and the program-update commands then answer
  // that they are unavailable.
  if (system.http && system.opener && system.paths) {
    AppUpdateSettings settings{config.version, config.updater.pubkey, config.updater.require_signed_version};
    app_updates = std::make_shared<AppUpdates>(std::move(settings), *system.http, *system.opener, system.paths->temp_dir());
  }
  auto shell = std::make_shared<ShellCommands>(
      std::make_unique<WebUpdateCommands>(web_updates, config.version, config.updater.pubkey, std::move(app_updates)));
  builder.on_window_event(handle_window_event)
      .invoke_handler([shell](framework::App& app, IpcCall& call) { return shell->handle(app, call); })
      .on_page_load(handle_page_load)
      .on_page_gone([recovery = std::make_shared<PageRecovery>()](framework::App& app, platform::Window& window,
                                                                  platform::PageGone why) {
        handle_page_gone(app, window, why, *recovery);
      })
      .on_print_done(handle_print_done);
}

int run_startup(const Startup& startup) {
  auto context = build_context_on_thread(startup.build_context, startup.context_stack_size);
  if (!context) die(context.error());

  // Declared before the builder and the app, the platform is destroyed after both, which use it by
  // reference.
  std::unique_ptr<platform::Platform> platform = startup.make_platform(*context);
  const platform::Paths& paths = *platform->paths;
  const Folders folders = decide_folders(paths.executable_path(), paths.user_data_dir(), paths.temp_dir(),
                                         context->config.identifier);
  // Before any window exists, so that a bundle the store rolls back is never served.
  auto web_updates = WebUpdates::load(folders.store_root, folders.portable);
  // From here on every asset passes through the overlay, which serves an active bundle's files.
  context->assets = std::make_unique<BundleAssets>(web_updates->active_dir(), std::move(context->assets));

  // The context is moved away here, so its identifier must be read and its assets wrapped before
  // this line.
  framework::AppBuilder builder(std::move(*context), *platform);
  assemble(builder, folders, std::move(web_updates));
  auto app = builder.build();
  if (!app) die("error while running application: " + app.error());
  auto code = (*app)->run();
  if (!code) die("error while running application: " + code.error());
  return *code;
}

void run(const std::vector<std::string>& args) {
  Startup startup;
  // Called once the context exists, because whether automation is allowed comes from its
  // configuration. A refused request ends the process before a platform is made.
  startup.make_platform = [args](const config::Context& context) {
    auto automation = automation_requested(args, context.config.automation_allowed);
    if (!automation) die(automation.error());
    return platform::gtk::make_platform({context.config.identifier, first_thread(), *automation});
  };
  // run_startup has returned by now, so the app and platform are already destroyed when exit runs
  // the static destructors.
  std::exit(run_startup(startup));
}

}  // namespace corvane
