#pragma once
// Program updates: the commands `app_update_check` and `app_update_install`. Each call reads the
// manifest it is given afresh; an install downloads the installer with progress, verifies its
// minisign signature with the configured key and only then hands it to the system's handler.
// Nothing is kept between calls; safe to call from any thread.

#include <filesystem>
#include <optional>
#include <string>

#include "framework/ipc.hpp"
#include "platform/platform.hpp"

namespace corvane {

struct AppUpdateSettings {
  std::string current_version;  // the running program's version
  std::string pubkey;           // Base64 of the updater's minisign public-key file
  bool require_signed_version = true;
  // Tests talk to a plain-HTTP server on loopback; the program itself never sets this.
  bool allow_insecure_transport = false;
};

class AppUpdates {
 public:
  // `http` and `opener` must outlive this object; `downloads` is where installers are written
  // (a fresh private folder below it for each one).
  AppUpdates(AppUpdateSettings settings, platform::HttpClient& http, platform::Opener& opener,
             std::filesystem::path downloads);

  // `UpdateInfo` or null; null at once in portable mode, with no request made.
  Result<Json> check(bool portable, const std::string& endpoint);
  // Null once the installer has been started; progress messages go to `on_progress`.
  Result<Json> install(const std::string& endpoint, const Channel& on_progress);

 private:
  struct Offer;
  Result<std::optional<Offer>> find_update(const std::string& endpoint);
  Result<std::filesystem::path> write_installer(const Bytes& bytes, const std::string& version);

  AppUpdateSettings settings_;
  platform::HttpClient& http_;
  platform::Opener& opener_;
  std::filesystem::path downloads_;
};

}  // namespace corvane
