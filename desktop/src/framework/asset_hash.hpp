#pragma once
// The perfect-hash index of the embedded asset tables. The build-time embedder and the run-time
// look-up share this code, so that the slot a key is stored in and the slot it is looked up in
// can never disagree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvane::framework {

struct Siphash128 {
  std::uint64_t h1 = 0;
  std::uint64_t h2 = 0;
};

// SipHash with the 128-bit output, `c` compression and `d` finalisation rounds, keyed (k0, k1).
Siphash128 siphash128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data,
                      int c_rounds, int d_rounds);

// The three numbers a key contributes to its slot: `g` picks the displacement pair, `f1` and
// `f2` are displaced by it.
struct KeyHashes {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

// SipHash-1-3 keyed with (0, hash_key) over the key's bytes.
KeyHashes hash_key(std::uint64_t hash_key, std::string_view key);

struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

// (d2 + f1 * d1 + f2) with 32-bit wrap-around, modulo the table's length.
std::uint32_t displaced_index(const KeyHashes& hashes, std::uint32_t d1, std::uint32_t d2,
                              std::size_t table_len);

// The slot of a key in a table of `table_len` entries; nothing for an empty table.
std::optional<std::size_t> slot_of(const KeyHashes& hashes, std::span<const Displacement> disps,
                                   std::size_t table_len);

}  // namespace corvane::framework
