/*
 * Searches for a hash key and displacement pairs that give each key of a set its own slot, with
 * exactly as many slots as keys. Keys are grouped into buckets by one part of their hash, and each
 * bucket gets the first pair that fits. When a bucket fits nowhere, the whole attempt is dropped
 * and the next hash key is tried for all sets.
 */
#include "perfect_hash.hpp"

#include <algorithm>
#include <stdexcept>

namespace corvane::embedder {
namespace {

constexpr std::size_t kKeysPerDisplacement = 5;

struct Bucket {
  std::size_t index;
  std::vector<std::size_t> keys;
};

// Fits one bucket's keys into free slots, trying displacements in order.
bool place_bucket(const Bucket& bucket, const std::vector<framework::KeyHashes>& hashes,
                  std::vector<std::optional<std::size_t>>& slots,
                  std::vector<framework::Displacement>& disps) {
  const std::size_t n = slots.size();
  // Holds the slots chosen within this bucket. `slots` is changed only once the whole bucket fits,
  // so a failed pair needs no undoing.
  std::vector<std::uint32_t> taken;
  for (std::uint32_t d1 = 0; d1 < n; ++d1) {
    for (std::uint32_t d2 = 0; d2 < n; ++d2) {
      taken.clear();
      bool fits = true;
      for (std::size_t key : bucket.keys) {
        const std::uint32_t slot = framework::displaced_index(hashes[key], d1, d2, n);
        if (slots[slot] || std::find(taken.begin(), taken.end(), slot) != taken.end()) {
          fits = false;
          break;
        }
        taken.push_back(slot);
      }
      if (!fits) continue;
      // Uses the stored index because the buckets have been sorted out of their original order.
      disps[bucket.index] = {d1, d2};
      for (std::size_t i = 0; i < taken.size(); ++i) slots[taken[i]] = bucket.keys[i];
      return true;
    }
  }
  return false;
}

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

std::optional<PerfectHash> build_perfect_hash(std::uint64_t hash_key,
                                              const std::vector<std::string>& keys) {
  std::vector<framework::KeyHashes> hashes;
  hashes.reserve(keys.size());
  for (const std::string& key : keys) hashes.push_back(framework::hash_key(hash_key, key));

  // Rounds up: 11 keys give 3 buckets. No keys give 0 buckets, and the modulo below is then never
  // reached.
  const std::size_t bucket_count = (keys.size() + kKeysPerDisplacement - 1) / kKeysPerDisplacement;
  std::vector<Bucket> buckets(bucket_count);
  for (std::size_t i = 0; i < bucket_count; ++i) buckets[i].index = i;
  for (std::size_t i = 0; i < keys.size(); ++i) buckets[hashes[i].g % bucket_count].keys.push_back(i);
  // The fullest buckets first, while most slots are still free.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& a, const Bucket& b) { return a.keys.size() > b.keys.size(); });

  // One slot per key, so once all buckets are placed no slot is empty and the dereference below is
  // valid.
  std::vector<std::optional<std::size_t>> slots(keys.size());
  PerfectHash result{std::vector<framework::Displacement>(bucket_count), {}};
  // Earlier placements are not revisited. Equal keys would always collide, so the keys must be
  // distinct.
  for (const Bucket& bucket : buckets)
    if (!place_bucket(bucket, hashes, slots, result.disps)) return std::nullopt;
  result.order.reserve(slots.size());
  for (const auto& slot : slots) result.order.push_back(*slot);
  return result;
}

SharedPerfectHash build_shared_perfect_hash(const std::vector<std::vector<std::string>>& key_sets) {
  // A fixed seed keeps the generated table the same from build to build.
  std::uint64_t seed = 0x636f7276616e6521ULL;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    SharedPerfectHash shared{splitmix64(seed), {}};
    for (const auto& keys : key_sets) {
      std::optional<PerfectHash> table = build_perfect_hash(shared.hash_key, keys);
      // Leaves `tables` shorter than `key_sets`, which makes the size check below reject this hash
      // key.
      if (!table) break;
      shared.tables.push_back(std::move(*table));
    }
    if (shared.tables.size() == key_sets.size()) return shared;
  }
  throw std::runtime_error("no hash key gives a perfect hash for these keys");
}

}  // namespace corvane::embedder
