// Escaping a long text into a TextBuffer through a table that gives every byte its
// replacement (most bytes themselves). Eight bytes are taken at a time: a word without a
// special byte is stored whole, and a word with one is stored and then overwritten from that
// byte on. The documents are long texts whose special bytes (the quotes of every attribute)
// are a few bytes apart, where copying the plain runs between them piece by piece costs a
// call each.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "lib/byte_scan.hpp"
#include "lib/text_buffer.hpp"

namespace corvane {

// What a byte is written as: up to seven bytes, padded so that eight can be copied at once.
struct Replacement {
  char text[8] = {};
  unsigned char size = 1;
};

// Every byte written as itself, until entries are replaced with `escape`.
class EscapeTable {
 public:
  static constexpr std::size_t kLongest = 7;

  constexpr EscapeTable() {
    for (std::size_t c = 0; c < entries_.size(); ++c) entries_[c].text[0] = static_cast<char>(c);
  }
  constexpr EscapeTable& escape(unsigned char c, std::string_view as) {
    Replacement r;
    for (std::size_t i = 0; i < as.size() && i < kLongest; ++i) r.text[i] = as[i];
    r.size = static_cast<unsigned char>(std::min(as.size(), kLongest));
    entries_[c] = r;
    return *this;
  }
  constexpr const Replacement& operator[](unsigned char c) const { return entries_[c]; }

 private:
  std::array<Replacement, 256> entries_{};
};

// Appends `text` with every byte replaced through `table`. `word_special` must flag (as the
// byte_scan tests do) at least every byte the table does not write as itself; a byte it flags
// needlessly is still written right, only slower.
template <class WordTest>
void escape_append(TextBuffer& out, std::string_view text, WordTest word_special,
                   const EscapeTable& table) {
  using byte_scan::Word;
  // Input is taken in chunks, so that the room asked for stays small for a long text.
  constexpr std::size_t kChunk = 4096;
  const char* from = text.data();
  const char* const end = from + text.size();
  while (from != end) {
    const char* const stop = from + std::min<std::size_t>(end - from, kChunk);
    // Every byte may become the longest replacement, and each store writes eight bytes.
    char* const start = out.room_for((stop - from) * EscapeTable::kLongest + sizeof(Word));
    char* to = start;
    if constexpr (std::endian::native == std::endian::little) {
      while (stop - from >= static_cast<std::ptrdiff_t>(sizeof(Word))) {
        Word word;
        std::memcpy(&word, from, sizeof word);
        std::memcpy(to, &word, sizeof word);
        const Word found = word_special(word);
        if (!found) {
          from += sizeof word;
          to += sizeof word;
          continue;
        }
        // The lowest flag marks the first special byte exactly.
        const std::size_t plain = static_cast<std::size_t>(std::countr_zero(found)) / 8;
        from += plain;
        to += plain;
        const Replacement& r = table[static_cast<unsigned char>(*from++)];
        std::memcpy(to, r.text, sizeof r.text);
        to += r.size;
      }
    }
    for (; from != stop; ++from) {
      const Replacement& r = table[static_cast<unsigned char>(*from)];
      std::memcpy(to, r.text, sizeof r.text);
      to += r.size;
    }
    out.wrote(static_cast<std::size_t>(to - start));
  }
}

}  // namespace corvane
