/*
 * Looks up files and page hashes in the embedded tables. Both searches share find_in and the
 * table's hash key, but each uses its own displacements.
 */
#include "framework/asset_table.hpp"

namespace corvane::framework {
namespace {

template <typename Entry, typename KeyOf>
const Entry* find_in(std::uint64_t hash_key_value, std::span<const Displacement> disps,
                     std::span<const Entry> entries, std::string_view key, KeyOf key_of) {
  const auto slot = slot_of(hash_key(hash_key_value, key), disps, entries.size());
  if (!slot) return nullptr;
  const Entry& entry = entries[*slot];
  // Unknown keys also hash to some slot, so the stored key must be compared before the entry is
  // returned.
  return key_of(entry) == key ? &entry : nullptr;
}

}  // namespace

const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view key) {
  return find_in(table.hash_key, table.disps, table.assets, key,
                 [](const EmbeddedAsset& a) { return a.key(); });
}

const PageHashes* find_page_hashes(const EmbeddedAssetTable& table, std::string_view path) {
  return find_in(table.hash_key, table.page_disps, table.pages, path,
                 [](const PageHashes& p) { return p.path; });
}

}  // namespace corvane::framework
