#pragma once
// Builds the displacement tables of the perfect-hash index that framework/asset_hash.hpp reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/asset_hash.hpp"

namespace corvane::embedder {

struct PerfectHash {
  std::vector<framework::Displacement> disps;
  std::vector<std::size_t> order;  // order[slot] = index of the key stored in that slot
};

// Displacements for `keys` (distinct) under `hash_key`, about five keys per displacement pair;
// nothing when this hash key admits none.
std::optional<PerfectHash> build_perfect_hash(std::uint64_t hash_key,
                                              const std::vector<std::string>& keys);

// One hash key under which every key set of `key_sets` has a perfect hash, with those hashes.
struct SharedPerfectHash {
  std::uint64_t hash_key = 0;
  std::vector<PerfectHash> tables;
};
SharedPerfectHash build_shared_perfect_hash(const std::vector<std::vector<std::string>>& key_sets);

}  // namespace corvane::embedder
