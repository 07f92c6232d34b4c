#pragma once
// The dispatcher of the program's own commands.

#include <filesystem>
#include <optional>
#include <string_view>

#include "framework/app.hpp"
#include "framework/ipc.hpp"
#include "lib/async_runtime.hpp"
#include "unsaved/unsaved.hpp"

namespace corvane {

enum class Command {
  export_pdf,
  app_restart,
  set_unsaved,
  close_held_heard,
  web_update_status,
  web_update_install,
  web_update_apply,
  web_update_confirm,
  web_update_reset,
  app_update_check,
  app_update_install,
};

// Exact, case-sensitive match of a command name; the length decides first.
std::optional<Command> match_command(std::string_view name);

// The update commands' bodies. The web-update ones run on the event loop's thread; the
// program-update ones on the asynchronous runtime's threads, so an implementation must be
// safe to call from there.
class UpdateCommands {
 public:
  virtual ~UpdateCommands() = default;
  virtual Result<Json> web_update_status() = 0;
  // `bundle` is null when the page sent JSON arguments instead of raw bytes: the install checks
  // its headers first and says so in its own words.
  virtual Result<Json> web_update_install(const Bytes* bundle, const Headers& headers) = 0;
  virtual Result<Json> web_update_apply() = 0;
  virtual Result<Json> web_update_confirm() = 0;
  virtual Result<Json> web_update_reset() = 0;
  virtual Result<Json> app_update_check(const std::string& endpoint) = 0;
  virtual Result<Json> app_update_install(const std::string& endpoint, const Channel& on_progress) = 0;
};

// Answers every update command with a clear error, until the update machinery is built in.
class UnavailableUpdates final : public UpdateCommands {
 public:
  Result<Json> web_update_status() override;
  Result<Json> web_update_install(const Bytes*, const Headers&) override;
  Result<Json> web_update_apply() override;
  Result<Json> web_update_confirm() override;
  Result<Json> web_update_reset() override;
  Result<Json> app_update_check(const std::string&) override;
  Result<Json> app_update_install(const std::string&, const Channel&) override;
};

// What the commands reach beyond their arguments. The states are null when not registered.
struct CommandContext {
  Unsaved* unsaved = nullptr;
  UpdateCommands* updates = nullptr;
  AsyncRuntime* runtime = nullptr;
  // Posts a print request to the event loop: the page's own print function runs in that
  // window's web view, its dialog offering `file` to print to (none: the dialog's default).
  // Fails when the request cannot be posted.
  std::function<Result<void>(platform::Window&, const std::filesystem::path& file)> print;
  // The user's Downloads folder, where a printed document's PDF goes unless they choose again.
  std::optional<std::filesystem::path> downloads;
  // Ends the program and starts it again once the web view is gone; never returns an answer.
  std::function<void()> restart;
};

// The PDF a printed document is offered as: the last part of the page's name for it, without
// control characters, ending in ".pdf"; nothing for a name that leaves no file name.
std::optional<std::string> print_file_name(std::string_view name);

// Answers false, leaving the responder alone, when the name is none of the program's commands.
bool handle_invoke(IpcCall& call, CommandContext& context);

// The program's commands as the application dispatches them, with the application's states,
// its event loop and a runtime of their own for the asynchronous ones.
class ShellCommands {
 public:
  // `updates` answers the update commands; by default they say they are unavailable.
  explicit ShellCommands(std::unique_ptr<UpdateCommands> updates = std::make_unique<UnavailableUpdates>())
      : runtime_(4), updates_(std::move(updates)) {}
  bool handle(framework::App& app, IpcCall& call);

 private:
  AsyncRuntime runtime_;
  std::unique_ptr<UpdateCommands> updates_;
};

}  // namespace corvane
