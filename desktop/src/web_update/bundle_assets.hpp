#pragma once
// The asset provider the web view is served from: the embedded web application, or, while a web
// bundle is active, that bundle's files read from disk, never a mix of the two.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/asset_provider.hpp"
#include "web_update/web_updates.hpp"

namespace corvane {

class BundleAssets final : public framework::AssetProvider {
 public:
  BundleAssets(std::shared_ptr<ActiveDir> active_dir, std::unique_ptr<framework::AssetProvider> inner);

  void setup() override { inner_->setup(); }
  // With a bundle active: the file under its folder named by the key, read anew each time, or
  // nothing (also for keys that could leave the folder, and for a link anywhere below the
  // folder, which could lead out of it); the embedded file otherwise.
  std::optional<framework::AssetBytes> get(std::string_view key) const override;
  // Always the embedded files and their hashes, also while a bundle is served.
  std::vector<framework::StoredAsset> iter() const override { return inner_->iter(); }
  std::vector<framework::CspHash> csp_hashes(std::string_view page) const override { return inner_->csp_hashes(page); }

 private:
  std::shared_ptr<ActiveDir> active_dir_;
  std::unique_ptr<framework::AssetProvider> inner_;
};

// The names of the path a key gives below a bundle folder; nothing when the key has a prefix,
// starts at a root or with ".", or holds ".." anywhere.
std::optional<std::vector<std::string>> bundle_parts_of_key(std::string_view key);

}  // namespace corvane
