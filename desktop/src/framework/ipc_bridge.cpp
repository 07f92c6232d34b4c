/*
 * Wires the page's bridge to the application. The constructor allows the downloads folder in the
 * file scope, builds the plugin commands on that scope and the router on those commands. What the
 * router sends back goes through the event loop to the window with the matching label, while emit
 * evaluates its script directly in the web view of each window.
 */
#include "framework/ipc_bridge.hpp"

#include "config/permissions.hpp"
#include "framework/app.hpp"
#include "framework/bridge_script.hpp"
#include "framework/downloads_folder.hpp"

namespace corvane::framework {

IpcBridge::IpcBridge(App& app) : app_(app) {
  platform::Platform& platform = app.platform();
  std::string downloads;
  if (platform.paths)
    if (auto dir = downloads_folder(*platform.paths)) downloads = dir->string();
  if (!downloads.empty()) scope_.allow({downloads, ScopeKind::tree});

  plugins_ =
      std::make_unique<PluginCommands>(PluginSetup{&config::main_capability(), &scope_, nullptr,
                                                   platform.dialogs.get(), platform.opener.get(), downloads});
  router_ = std::make_shared<IpcRouter>(
      make_run_key(), plugins_.get(),
      [&app](std::function<void()> task) { app.event_loop().post(std::move(task)); },
      [&app](const std::string& label, const std::string& script) {
        // The label is looked up when the script runs, so a script for a window closed meanwhile
        // is dropped.
        if (platform::Window* window = app.window(label)) window->web_view().evaluate(script);
      });
}

std::string IpcBridge::init_script() const { return bridge_script(router_->run_key()); }

void IpcBridge::set_invoke_handler(InvokeHandler handler) {
  router_->set_app_commands(
      [this, handler = std::move(handler)](IpcCall& call) { return handler(app_, call); });
}

void IpcBridge::keep_scopes_in(const std::filesystem::path& file) {
  store_.emplace(file.string());
  // The plugins get a bare pointer to the store, so store_ has to stay filled while they use it.
  plugins_->keep_scopes_in(&*store_);
}

void IpcBridge::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  // With the replace handler, invalid UTF-8 in the payload becomes a replacement character; the
  // default handler would throw.
  const std::string script =
      event_delivery(event, payload.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace));
  for (platform::Window* window : app_.event_loop().windows()) window->web_view().evaluate(script);
}

bool may_navigate_to(const std::string& uri) {
  return is_app_uri(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

}  // namespace corvane::framework
