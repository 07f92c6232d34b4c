#pragma once
// The shape of an embedded asset table: static data generated at build time by the asset
// embedder (desktop/tools) and linked into the executable, so nothing is built at start-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "framework/asset_hash.hpp"

namespace corvane::framework {

// One file: its key ("/index.html") and its Brotli-compressed bytes.
struct EmbeddedAsset {
  const char* path;
  std::size_t path_len;
  const char* data;
  std::size_t data_len;

  std::string_view key() const { return {path, path_len}; }
  std::span<const std::uint8_t> stored() const {
    return {reinterpret_cast<const std::uint8_t*>(data), data_len};
  }
};

enum class CspHashKind { Script, Style };

// A content-security-policy hash source, quoted: 'sha256-<44 Base64 characters>'.
struct CspHash {
  CspHashKind kind;
  std::string_view source;

  friend bool operator==(const CspHash&, const CspHash&) = default;
};

// The hashes of one HTML page's inline scripts.
struct PageHashes {
  std::string_view path;
  std::span<const CspHash> hashes;
};

struct EmbeddedAssetTable {
  std::uint64_t hash_key;
  std::span<const Displacement> disps;
  std::span<const EmbeddedAsset> assets;  // in the order the perfect hash fixes
  std::span<const CspHash> global_hashes;  // one per ".js" file, sorted by text
  std::span<const Displacement> page_disps;
  std::span<const PageHashes> pages;
};

// The entry whose key is exactly `key`; nothing for any other key, also one that hashes to an
// occupied slot.
const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view key);
const PageHashes* find_page_hashes(const EmbeddedAssetTable& table, std::string_view path);

}  // namespace corvane::framework
