#pragma once
// The update commands: the web-update ones over the web-bundle store, the program-update ones
// through `AppUpdates`.

#include <memory>
#include <string>

#include "app_update/app_updates.hpp"
#include "lib/commands.hpp"
#include "web_update/web_updates.hpp"

namespace corvane {

class WebUpdateCommands final : public UpdateCommands {
 public:
  // `app_version` answers the status; `pubkey` (Base64 of a minisign public-key file) verifies
  // bundles. Without `program_updates` the program-update commands say they are unavailable.
  WebUpdateCommands(std::shared_ptr<WebUpdates> store, std::string app_version, std::string pubkey,
                    std::shared_ptr<AppUpdates> program_updates = nullptr);

  Result<Json> web_update_status() override;
  Result<Json> web_update_install(const Bytes* bundle, const Headers& headers) override;
  Result<Json> web_update_apply() override;
  Result<Json> web_update_confirm() override;
  Result<Json> web_update_reset() override;
  Result<Json> app_update_check(const std::string& endpoint) override;
  Result<Json> app_update_install(const std::string& endpoint, const Channel& on_progress) override;

 private:
  std::shared_ptr<WebUpdates> store_;
  std::string app_version_;
  std::string pubkey_;
  std::shared_ptr<AppUpdates> program_updates_;
};

}  // namespace corvane
