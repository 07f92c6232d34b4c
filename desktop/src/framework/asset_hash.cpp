/*
 * Computes where a key sits in a perfect-hash table. hash_key runs SipHash over the key and cuts
 * the result into three numbers; slot_of uses the first to choose a displacement pair and
 * displaced_index combines the other two with it. Any change to the arithmetic moves keys to other
 * slots, so existing tables would no longer match.
 */
#include "framework/asset_hash.hpp"

namespace corvane::framework {
namespace {

// `b` must lie between 1 and 63, because a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void rounds(int n) {
    for (int i = 0; i < n; ++i) round();
  }
  std::uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

// Assembles bytes by shifting, so the result does not depend on the machine's byte order: 01 02
// gives 0x0201. `n` may be 0 to 8.
std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{p[i]} << (8 * i);
  return word;
}

}  // namespace

Siphash128 siphash128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data,
                      int c_rounds, int d_rounds) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xee,
             k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = data.size() - data.size() % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le(data.data() + i, 8);
    s.v3 ^= m;
    s.rounds(c_rounds);
    s.v0 ^= m;
  }
  // This block is absorbed even when no bytes are left over. At most 7 remain, so they never touch
  // the length in the top byte: 10 bytes give one whole block, then 2 bytes with 10 above them.
  const std::uint64_t last =
      (std::uint64_t{data.size() & 0xff} << 56) | load_le(data.data() + whole, data.size() - whole);
  s.v3 ^= last;
  s.rounds(c_rounds);
  s.v0 ^= last;

  s.v2 ^= 0xee;
  s.rounds(d_rounds);
  // The first half must be taken before v1 changes, as the second half continues from the same
  // state.
  const std::uint64_t h1 = s.fold();
  s.v1 ^= 0xdd;
  s.rounds(d_rounds);
  return {h1, s.fold()};
}

KeyHashes hash_key(std::uint64_t key, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const Siphash128 h = siphash128(0, key, {bytes, text.size()}, 1, 3);
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
          static_cast<std::uint32_t>(h.h2)};
}

std::uint32_t displaced_index(const KeyHashes& hashes, std::uint32_t d1, std::uint32_t d2,
                              std::size_t table_len) {
  // With f1 = 10, f2 = 4, d1 = 2 and d2 = 3 this is 27, which is slot 7 in a table of 10.
  const std::uint32_t mixed = d2 + hashes.f1 * d1 + hashes.f2;
  return static_cast<std::uint32_t>(mixed % table_len);
}

std::optional<std::size_t> slot_of(const KeyHashes& hashes, std::span<const Displacement> disps,
                                   std::size_t table_len) {
  // Both lengths are used as divisors below, so neither may be zero.
  if (disps.empty() || table_len == 0) return std::nullopt;
  const Displacement& d = disps[hashes.g % disps.size()];
  return displaced_index(hashes, d.d1, d.d2, table_len);
}

}  // namespace corvane::framework
