/*
 * Connects the update commands to the objects that do the work. The web-update commands pass the
 * shared store on to free functions, adding the program's version or the public key where needed.
 * The program-update commands go to program_updates_, which may be null; each of them checks for
 * that first and lets a temporary UnavailableUpdates answer instead.
 */
#include "lib/web_update_commands.hpp"

#include "web_update/commands.hpp"
#include "web_update/install.hpp"

namespace corvane {

WebUpdateCommands::WebUpdateCommands(std::shared_ptr<WebUpdates> store, std::string app_version, std::string pubkey,
                                     std::shared_ptr<AppUpdates> program_updates)
    : store_(std::move(store)),
      app_version_(std::move(app_version)),
      pubkey_(std::move(pubkey)),
      program_updates_(std::move(program_updates)) {}

Result<Json> WebUpdateCommands::web_update_status() {
  // The corvane:: prefix is needed here and in the methods below: inside the class the plain name
  // finds the member, which hides the free function.
  return corvane::web_update_status(*store_, app_version_);
}

Result<Json> WebUpdateCommands::web_update_install(const Bytes* bundle, const Headers& headers) {
  auto version = install_web_update(*store_, pubkey_, headers, bundle);
  // The version and the answer are different Result types, so the error is wrapped anew.
  if (!version) return Error{version.error()};
  return Json(*version);
}

Result<Json> WebUpdateCommands::web_update_apply() { return corvane::web_update_apply(*store_); }
Result<Json> WebUpdateCommands::web_update_confirm() { return corvane::web_update_confirm(*store_); }
Result<Json> WebUpdateCommands::web_update_reset() { return corvane::web_update_reset(*store_); }

Result<Json> WebUpdateCommands::app_update_check(const std::string& endpoint) {
  if (!program_updates_) return UnavailableUpdates().app_update_check(endpoint);
  // The portable flag is fixed at start-up; no store lock is needed to read it.
  return program_updates_->check(store_->portable(), endpoint);
}
Result<Json> WebUpdateCommands::app_update_install(const std::string& endpoint, const Channel& on_progress) {
  if (!program_updates_) return UnavailableUpdates().app_update_install(endpoint, on_progress);
  return program_updates_->install(endpoint, on_progress);
}

}  // namespace corvane
