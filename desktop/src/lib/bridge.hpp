#pragma once
// The host's side of the bridge put together: the run's key, the permission set with its
// scopes, the plugins, the program's commands and the close guard's state.

#include <memory>
#include <optional>
#include <string>

#include "framework/ipc_router.hpp"
#include "framework/plugins.hpp"
#include "lib/commands.hpp"
#include "unsaved/unsaved.hpp"

namespace corvane {

struct BridgeSetup {
    std::string download_dir;
    // Where granted places are kept across starts; none in portable mode.
    std::optional<std::string> scope_file;
    Dialogs* dialogs = nullptr;
    Opener* opener = nullptr;
    // Null: every update command answers that updates are not available.
    UpdateCommands* updates = nullptr;
};

class Bridge {
public:
    explicit Bridge(BridgeSetup setup);

    IpcRouter& router() { return *router_; }
    Unsaved& unsaved() { return unsaved_; }
    FileScope& scope() { return scope_; }
    const std::string& run_key() const { return router_->run_key(); }
    // What app_restart does; set by the start-up, which owns the event loop.
    void on_restart(std::function<void()> restart) { context_.restart = std::move(restart); }

private:
    FileScope scope_;
    std::optional<ScopeStore> store_;
    Unsaved unsaved_;
    UnavailableUpdates no_updates_;
    AsyncRuntime runtime_;
    CommandContext context_;
    std::unique_ptr<Plugins> plugins_;
    std::unique_ptr<IpcRouter> router_;
};

}  // namespace corvane
