#pragma once
// The asset provider over a table embedded in the executable.

#include "framework/asset_provider.hpp"

namespace corvane::framework {

class EmbeddedAssets final : public AssetProvider {
 public:
  explicit EmbeddedAssets(const EmbeddedAssetTable& table) : table_(table) {}

  // Decompresses anew on every call; nothing is cached. A stored file that does not decode
  // (which only a broken build could make) answers nothing.
  std::optional<AssetBytes> get(std::string_view key) const override;
  std::vector<StoredAsset> iter() const override;
  std::vector<CspHash> csp_hashes(std::string_view page) const override;

 private:
  const EmbeddedAssetTable& table_;
};

// Brotli decoding of a whole stream; nothing when it is not a complete valid stream.
std::optional<AssetBytes> brotli_decode(std::span<const std::uint8_t> stored);

}  // namespace corvane::framework
