/*
 * Answers asset lookups from a table of Brotli-compressed files. Single files are found by key and
 * decompressed on the way out, while listing hands over the stored form untouched. The hashes for
 * a page's policy come from the same table.
 */
#include "framework/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace corvane::framework {

// Feeds the whole input at once and grows the output by doubling: 100 stored bytes start with room
// for 100, then 200, then 400. Inputs below 64 bytes start at 64, which also keeps an empty input
// from doubling zero for ever.
std::optional<AssetBytes> brotli_decode(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // Files are rarely smaller than their compressed form, so the stored length is a fair start.
  AssetBytes out(std::max<std::size_t>(stored.size(), 64));
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  std::size_t written = 0;
  for (;;) {
    std::size_t available_out = out.size() - written;
    // Worked out anew in each round, since resizing may have moved the buffer.
    std::uint8_t* next_out = out.data() + written;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder lowers available_out to the room left over, so the difference is the total
    // written so far.
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // bytes after the stream's end
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream was cut short
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::optional<AssetBytes> EmbeddedAssets::get(std::string_view key) const {
  const EmbeddedAsset* asset = find_asset(table_, key);
  if (!asset) return std::nullopt;
  return brotli_decode(asset->stored());
}

std::vector<StoredAsset> EmbeddedAssets::iter() const {
  std::vector<StoredAsset> all;
  all.reserve(table_.assets.size());
  for (const EmbeddedAsset& asset : table_.assets) all.push_back({asset.key(), asset.stored()});
  return all;
}

// Hashes shared by all pages come first, then the page's own. A page without an entry gets just
// the shared ones.
std::vector<CspHash> EmbeddedAssets::csp_hashes(std::string_view page) const {
  std::vector<CspHash> hashes(table_.global_hashes.begin(), table_.global_hashes.end());
  if (const PageHashes* own = find_page_hashes(table_, page))
    hashes.insert(hashes.end(), own->hashes.begin(), own->hashes.end());
  return hashes;
}

}  // namespace corvane::framework
