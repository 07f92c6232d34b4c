#pragma once
// What the asset protocol serves from: the embedded table, or an overlay over it.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "framework/asset_table.hpp"

namespace corvane::framework {

using AssetBytes = std::vector<std::uint8_t>;

// A key with its bytes as the provider stores them (compressed for embedded files).
struct StoredAsset {
  std::string_view key;
  std::span<const std::uint8_t> bytes;
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual void setup() {}
  // The file's bytes, owned by the caller; nothing when the key names no file.
  virtual std::optional<AssetBytes> get(std::string_view key) const = 0;
  virtual std::vector<StoredAsset> iter() const = 0;
  // The CSP hash sources an HTML page may use: every script's, then the page's own.
  virtual std::vector<CspHash> csp_hashes(std::string_view page) const = 0;
};

}  // namespace corvane::framework
