#pragma once
// The application context: everything the host knows about itself, fixed at build time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/asset_provider.hpp"
#include "framework/csp.hpp"
#include "platform/platform.hpp"

namespace corvane::config {

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 text of a minisign public-key file
  bool require_signed_version = true;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<platform::WindowConfig> windows;
  framework::CspPolicy csp;  // sent with every HTML page
  UpdaterConfig updater;
  bool automation_allowed = false;  // the build setting CORVANE_AUTOMATION
};

struct Context {
  Config config;
  PackageInfo package_info;
  std::span<const std::uint8_t> default_window_icon;  // PNG
  std::unique_ptr<framework::AssetProvider> assets;
};

// Built once at start-up. Only a bug can make it fail, and then it throws.
Context build_context();

// The embedded web application. Linked in from the asset library of the executable, so that a
// test host can bring a provider of its own.
std::unique_ptr<framework::AssetProvider> make_embedded_assets();

}  // namespace corvane::config
