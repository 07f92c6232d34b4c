#include "lib/escape_table.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "lib/text_buffer.hpp"

namespace corvane {
namespace {

// Quote, backslash and newline grow to replacements of one to seven bytes.
constexpr EscapeTable kTable = EscapeTable()
                                   .escape('"', "&quot;")
                                   .escape('\\', "\\\\")
                                   .escape('\n', "<br/>\n")
                                   .escape('\0', "\\u0000");

byte_scan::Word any_special(byte_scan::Word w) {
  using namespace byte_scan;
  return any_equal(w, '"') | any_equal(w, '\\') | any_equal(w, '\n') | any_below(w, 1);
}

std::string byte_by_byte(std::string_view text) {
  std::string out;
  for (char c : text) {
    const Replacement& r = kTable[static_cast<unsigned char>(c)];
    out.append(r.text, r.size);
  }
  return out;
}

// Against the one-byte-at-a-time answer, over texts that end in every position of a word
// and cross the escaper's chunks of 4096 bytes, with special bytes from dense to sparse;
// appended after earlier text, as the writers do.
TEST(EscapeAppend, AgreesWithAByteByByteCopy) {
  const char alphabet[] = {'a', '"', '\\', '\n', '\0', '\x7f', '\x80', '\xff', ' ', '&'};
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = round < 200 ? random() % 40 : 4000 + random() % 9000;
    std::string text(size, 'x');
    const unsigned density = 1 + static_cast<unsigned>(round) % 32;
    for (char& c : text)
      if (random() % density == 0) c = alphabet[random() % sizeof alphabet];
    TextBuffer out;
    out += "head";
    escape_append(out, text, any_special, kTable);
    ASSERT_EQ(out.view(), "head" + byte_by_byte(text)) << "round " << round;
  }
}

// A word test that flags more bytes than the table escapes costs time, never text.
TEST(EscapeAppend, NeedlessFlagsKeepTheBytes) {
  TextBuffer out;
  escape_append(out, "plain text, \"quoted\" and more plain text",
                [](byte_scan::Word w) { return byte_scan::any_equal(w, 't') | any_special(w); },
                kTable);
  EXPECT_EQ(out.view(), "plain text, &quot;quoted&quot; and more plain text");
}

}  // namespace
}  // namespace corvane
