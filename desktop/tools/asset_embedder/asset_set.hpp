#pragma once
// Reads a built web application's folder into the entries of an embedded asset table.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::embedder {

struct AssetEntry {
  std::string key;                   // "/" + the path relative to the folder, "/" separators
  std::vector<std::uint8_t> stored;  // Brotli-compressed bytes
};

struct PageEntry {
  std::string key;
  std::vector<std::string> script_hashes;  // quoted CSP sources of its inline scripts
};

struct AssetSet {
  std::vector<AssetEntry> assets;          // sorted by key
  std::vector<std::string> global_hashes;  // one per ".js" file, sorted
  std::vector<PageEntry> pages;            // one per ".html" file, sorted by key
  std::vector<std::filesystem::path> inputs;  // every file and folder read
};

// Every file below `root` but hidden ones (a name starting with ".", or in such a folder).
// Throws std::runtime_error with an English text when the folder cannot be read.
AssetSet read_asset_set(const std::filesystem::path& root);

std::vector<std::uint8_t> brotli_compress(const std::string& bytes);

}  // namespace corvane::embedder
