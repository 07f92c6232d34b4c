#pragma once
// The platform operations the page may call, each checked against the permission set first.

#include <functional>
#include <string>

#include "framework/capability.hpp"
#include "framework/desktop_services.hpp"
#include "framework/fs_plugin.hpp"
#include "framework/scope_store.hpp"

namespace corvane {

struct PluginSetup {
    const Capability* capability = nullptr;
    FileScope* scope = nullptr;
    // Null in portable mode: granted places last only for the run.
    const ScopeStore* store = nullptr;
    Dialogs* dialogs = nullptr;
    Opener* opener = nullptr;
    std::string download_dir;
};

class Plugins {
public:
    explicit Plugins(PluginSetup setup);

    // Answers false when the command is no plugin's; otherwise checks the grant and answers
    // through the call's responder (the dialogs later, when the user has chosen).
    bool handle(IpcCall& call, const Caller& caller);

private:
    bool handle_now(IpcCall& call, Result<Json>& answer);
    void open_dialog(IpcCall& call);
    void save_dialog(IpcCall& call);
    void grant(ScopeEntry entry);

    PluginSetup setup_;
    FsPlugin fs_;
};

// Lexical join of path parts with "/" (repeated separators folded).
std::string join_paths(const std::vector<std::string>& parts);

}  // namespace corvane
