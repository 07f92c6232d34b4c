#include "lib/byte_scan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace corvane::byte_scan {
namespace {

// The word tests against the one-byte-at-a-time answer, over texts made of the bytes around
// every edge the carry tricks have (just below and above each limit, 0x7f, 0x80, 0xff), with
// the special bytes anywhere in a word, alone or in runs.
TEST(ByteScan, RunEndsAgreeWithAByteByByteScan) {
  struct Set {
    const char* name;
    Word (*word)(Word);
    bool (*byte)(unsigned char);
  };
  const Set sets[] = {
      {"below 0x20, quote, backslash",
       [](Word w) { return any_below(w, 0x20) | any_equal(w, '"') | any_equal(w, '\\'); },
       [](unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }},
      {"ampersand, angles, quotes",
       [](Word w) {
         return any_equal(w, '&') | any_equal(w, '<') | any_equal(w, '>') | any_equal(w, '"') |
                any_equal(w, '\'');
       },
       [](unsigned char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\''; }},
      {"high bytes and zero",
       [](Word w) { return any_high(w) | any_below(w, 1); },
       [](unsigned char c) { return c >= 0x80 || c == 0; }},
  };
  const unsigned char alphabet[] = {0x00, 0x01, 0x1f, 0x20, 0x21, '"',  '#',  '%',  '&', '\'',
                                    '(',  ';',  '<',  '=',  '>',  '?',  'a',  '[',  '\\', ']',
                                    0x7f, 0x80, 0x81, 0xa0, 0xdf, 0xe0, 0xfe, 0xff};
  std::mt19937 random(11);
  for (const Set& set : sets) {
    int mismatches = 0;
    for (int round = 0; round < 20000; ++round) {
      std::string text(random() % 40, 'x');
      // Plain text with bytes from the alphabet, from every byte to one in sixteen.
      const unsigned density = 1 + static_cast<unsigned>(round) % 16;
      for (char& c : text)
        if (random() % density == 0) c = static_cast<char>(alphabet[random() % sizeof alphabet]);
      const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
      std::size_t expected = from;
      while (expected < text.size() && !set.byte(static_cast<unsigned char>(text[expected])))
        ++expected;
      if (plain_run_end(text, from, set.word, set.byte) != expected && ++mismatches <= 5)
        ADD_FAILURE() << set.name << ": run from " << from << " of a text of " << text.size();
    }
    EXPECT_EQ(mismatches, 0) << set.name;
  }
}

}  // namespace
}  // namespace corvane::byte_scan
