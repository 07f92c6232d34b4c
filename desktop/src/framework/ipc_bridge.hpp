#pragma once
// The application's side of the bridge: the run's key and the script that knows it, the IPC
// route of our scheme, the permission set with its file scope, the plugin commands, and the
// events sent to the pages.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/events.hpp"
#include "framework/ipc_router.hpp"
#include "framework/plugin_commands.hpp"
#include "framework/scope_store.hpp"
#include "platform/platform.hpp"

namespace corvane::framework {

class App;

// The program's own commands; answers false when the name is none of them.
using InvokeHandler = std::function<bool(App&, IpcCall&)>;

class IpcBridge final : public EventSink {
 public:
  explicit IpcBridge(App& app);

  // The script every page of ours gets at document start.
  std::string init_script() const;
  std::shared_ptr<platform::SchemeHandler> scheme_handler() const { return router_; }
  void set_invoke_handler(InvokeHandler handler);
  // Places the user grants in a dialog are kept in this file across starts.
  void keep_scopes_in(const std::filesystem::path& file);

  FileScope& scope() { return scope_; }
  EventSink& events() { return *this; }
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override;

 private:
  App& app_;
  FileScope scope_;
  std::optional<ScopeStore> store_;
  std::unique_ptr<PluginCommands> plugins_;
  std::shared_ptr<IpcRouter> router_;
};

// Whether a web view of ours may show this address: our own pages, and the empty documents
// that take their origin from the page that made them.
bool may_navigate_to(const std::string& uri);

}  // namespace corvane::framework
