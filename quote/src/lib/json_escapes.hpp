// What a JSON string cannot hold as it is, and what it is written as: control characters as
// \uXXXX (or their short forms), the quote and the backslash behind a backslash.
#pragma once

#include <string_view>

#include "lib/byte_scan.hpp"
#include "lib/escape_table.hpp"

namespace corvane::json {

inline byte_scan::Word any_needs_escape(byte_scan::Word word) {
  return byte_scan::any_below(word, 0x20) | byte_scan::any_equal(word, '"') |
         byte_scan::any_equal(word, '\\');
}

constexpr EscapeTable string_escapes() {
  constexpr char hex[] = "0123456789abcdef";
  EscapeTable table;
  for (unsigned c = 0; c < 0x20; ++c) {
    const char as[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
    table.escape(static_cast<unsigned char>(c), std::string_view(as, sizeof as));
  }
  return table.escape('"', "\\\"")
      .escape('\\', "\\\\")
      .escape('\b', "\\b")
      .escape('\f', "\\f")
      .escape('\n', "\\n")
      .escape('\r', "\\r")
      .escape('\t', "\\t");
}

inline constexpr EscapeTable kStringEscapes = string_escapes();

}  // namespace corvane::json
