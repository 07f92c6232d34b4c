/*
 * Serves assets from the active bundle's folder while one is set, and from the inner provider
 * otherwise; a key is split into checked names before the disk is read.
 */
#include "web_update/bundle_assets.hpp"

#include "web_update/files.hpp"
#include "web_update/windows_path.hpp"

namespace corvane {

namespace fs = std::filesystem;

BundleAssets::BundleAssets(std::shared_ptr<ActiveDir> active_dir, std::unique_ptr<framework::AssetProvider> inner)
    : active_dir_(std::move(active_dir)), inner_(std::move(inner)) {}

std::optional<framework::AssetBytes> BundleAssets::get(std::string_view key) const {
  // The lock is held only to copy the path; the file is read after.
  const std::optional<fs::path> dir = active_dir_->get();
  if (!dir) return inner_->get(key);
  auto parts = bundle_parts_of_key(key);
  // A refused key does not fall back to inner_, which would mix embedded files into the bundle.
  if (!parts) return std::nullopt;
  return read_regular_file_beneath(*dir, *parts);
}

// Leading slashes go first, so "/index.html" gives the same names as "index.html" instead of being
// refused as rooted.
std::optional<std::vector<std::string>> bundle_parts_of_key(std::string_view key) {
  while (key.starts_with('/')) key.remove_prefix(1);
  const WindowsPath path = split_windows_path(key);
  if (path.prefixed || path.rooted || path.has_nul) return std::nullopt;
  if (!path.parts.empty() && path.parts.front() == ".") return std::nullopt;
  std::vector<std::string> parts;
  for (std::string_view part : path.parts) {
    if (part == "..") return std::nullopt;
    parts.emplace_back(part);
  }
  return parts;
}

}  // namespace corvane
