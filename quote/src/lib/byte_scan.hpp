// Finding the end of a run of plain bytes in a long text, eight bytes at a time: the escapers
// of the JSON writer and the HTML builder and the JSON reader's strings copy such runs whole,
// and the documents are mostly runs of this kind. A word of eight bytes is tested at once
// with the usual carry tricks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane::byte_scan {

using Word = std::uint64_t;

inline constexpr Word kOnes = 0x0101010101010101;
inline constexpr Word kHighs = 0x8080808080808080;

// Nonzero when some byte of the word is below `limit` (at most 0x80).
constexpr Word any_below(Word word, unsigned char limit) {
  return (word - kOnes * limit) & ~word & kHighs;
}

// Nonzero when some byte of the word is `c`.
constexpr Word any_equal(Word word, unsigned char c) { return any_below(word ^ (kOnes * c), 1); }

// Nonzero when some byte of the word is 0x80 or above (part of a multi-byte UTF-8 sequence).
constexpr Word any_high(Word word) { return word & kHighs; }

// The position of the first byte at or after `from` for which `special` holds, or the size
// of the text. `word_special` answers for eight bytes at once, with the tests above or'ed.
template <class WordTest, class ByteTest>
std::size_t plain_run_end(std::string_view text, std::size_t from, WordTest word_special,
                          ByteTest special) {
  const std::size_t size = text.size();
  while (size - from >= sizeof(Word)) {
    Word word;
    std::memcpy(&word, text.data() + from, sizeof word);
    if (const Word found = word_special(word)) {
      // The lowest flag marks the first special byte exactly (the carries that can raise
      // false flags only run towards later bytes); in memory order only when little-endian.
      if constexpr (std::endian::native == std::endian::little)
        return from + static_cast<std::size_t>(std::countr_zero(found)) / 8;
      break;
    }
    from += sizeof word;
  }
  while (from < size && !special(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

}  // namespace corvane::byte_scan
