/*
 * Pins the way from an asset's key to its slot, one step at a time. Known vectors fix the hash,
 * hash_key is compared with a direct call to that hash, and slot_of gets hand-made hashes so that
 * its arithmetic can be checked alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "framework/asset_hash.hpp"

namespace corvane::framework {
namespace {

// The reference implementation's SipHash-2-4-128 vectors: key 00..0f, message 00..len-1. The
// rounds are a parameter, so these pin the shared structure of the 1-3 variant the index uses.
TEST(Siphash128, MatchesTheReferenceVectors) {
  struct Case {
    std::size_t length;
    std::array<std::uint8_t, 16> digest;
  };
  // The hash reads words of eight bytes, so the lengths sit at the edges: nothing, the longest
  // tail without a word, one word without a tail, and one word with the longest tail.
  const Case cases[] = {
      {0, {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93}},
      {7, {0xa1, 0xf1, 0xeb, 0xbe, 0xd8, 0xdb, 0xc1, 0x53, 0xc0, 0xb8, 0x4a, 0xa6, 0x1f, 0xf0, 0x82, 0x39}},
      {8, {0x3b, 0x62, 0xa9, 0xba, 0x62, 0x58, 0xf5, 0x61, 0x0f, 0x83, 0xe2, 0x64, 0xf3, 0x14, 0x97, 0xb4}},
      {15, {0x54, 0x93, 0xe9, 0x99, 0x33, 0xb0, 0xa8, 0x11, 0x7e, 0x08, 0xec, 0x0f, 0x97, 0xcf, 0xc3, 0xd9}},
  };
  std::vector<std::uint8_t> message(16);
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i);
  for (const Case& c : cases) {
    // The key bytes 00 to 0f, read as two little-endian words.
    const Siphash128 h = siphash128(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL,
                                    {message.data(), c.length}, 2, 4);
    std::array<std::uint8_t, 16> got{};
    // Each half is written lowest byte first, h1 before h2, so the first expected byte of a digest
    // is the low byte of h1.
    for (int i = 0; i < 8; ++i) {
      got[i] = static_cast<std::uint8_t>(h.h1 >> (8 * i));
      got[8 + i] = static_cast<std::uint8_t>(h.h2 >> (8 * i));
    }
    EXPECT_EQ(got, c.digest) << "message length " << c.length;
  }
}

// The index uses 0 and its hash key as the two key words, with 1 and 3 rounds. g and f1 are the
// high and low halves of h1, and f2 is the low half of h2.
TEST(Siphash128, KeyHashesSplitTheDigestAsTheIndexReadsIt) {
  const std::string_view key = "/index.html";
  const Siphash128 h = siphash128(0, 42, {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()}, 1, 3);
  const KeyHashes k = hash_key(42, key);
  EXPECT_EQ(k.g, static_cast<std::uint32_t>(h.h1 >> 32));
  EXPECT_EQ(k.f1, static_cast<std::uint32_t>(h.h1));
  EXPECT_EQ(k.f2, static_cast<std::uint32_t>(h.h2));
}

TEST(SlotOf, WrapsAroundIn32BitsAndAnswersNothingForAnEmptyTable) {
  // An f1 of all ones acts as minus one in 32 bits, so a sum kept in 64 bits would end at another
  // slot.
  const KeyHashes k{3, 0xffffffffu, 7};
  const Displacement disps[] = {{1, 1}, {2, 0xfffffff0u}};
  // g = 3 picks pair 1: 0xfffffff0 + 0xffffffff * 2 + 7 wraps to 0xfffffff5; mod 10 = 9.
  EXPECT_EQ(slot_of(k, disps, 10), std::optional<std::size_t>(0xfffffff5u % 10));
  // The pair count and the slot count are both divisors, so zero in either place must be answered
  // before any remainder is taken.
  EXPECT_EQ(slot_of(k, {}, 10), std::nullopt);
  EXPECT_EQ(slot_of(k, disps, 0), std::nullopt);
}

}  // namespace
}  // namespace corvane::framework
