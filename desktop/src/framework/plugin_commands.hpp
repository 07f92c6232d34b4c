#pragma once
// The platform operations the page may call, each checked against the permission set first:
// dialogs, file access, paths, the link opener, resources and the page's own window.

#include <functional>
#include <string>

#include "framework/capability.hpp"
#include "framework/fs_plugin.hpp"
#include "framework/scope_store.hpp"

namespace corvane {

struct PluginSetup {
  const Capability* capability = nullptr;
  FileScope* scope = nullptr;
  // Null in portable mode: granted places last only for the run.
  const ScopeStore* store = nullptr;
  // Either may be null: its commands then answer that they are not available.
  platform::Dialogs* dialogs = nullptr;
  platform::Opener* opener = nullptr;
  std::string download_dir;
};

class PluginCommands {
 public:
  explicit PluginCommands(PluginSetup setup);

  // Answers false when the command is no plugin's; otherwise checks the grant and answers
  // through the call's responder (the dialogs later, when the user has chosen).
  bool handle(IpcCall& call, const Caller& caller);
  // Keeps what the user grants from now on in this store, and takes what it holds already.
  void keep_scopes_in(const ScopeStore* store);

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
