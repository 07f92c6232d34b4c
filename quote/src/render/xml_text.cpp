/*
 * Turns cell texts into the form the workbook's XML holds and measures them, each in a single pass
 * over the bytes. cell_text copies bytes through and replaces only those that XML cannot carry or
 * that a reader would take for an escape; escape_form_at recognises the latter and hex_form writes
 * the codes. It does not check that its input is UTF-8. utf16_length does, and gives up at the
 * first malformed sequence.
 */
#include "xml_text.hpp"

#include <cstdint>

namespace corvane::xlsx {
namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_x" + four hex digits + "_" starting at `at`.
bool escape_form_at(std::string_view text, std::size_t at) {
  // The form is seven bytes long, so a shorter remainder is refused before any of it is read.
  if (at + 7 > text.size() || text[at] != '_' || (text[at + 1] != 'x' && text[at + 1] != 'X'))
    return false;
  for (std::size_t k = at + 2; k < at + 6; ++k)
    if (!is_hex(text[k])) return false;
  return text[at + 6] == '_';
}

void hex_form(std::string& out, unsigned code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
  out += '_';
}

}  // namespace

std::string cell_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      hex_form(out, c);
    } else if (c == 0xEF && at + 2 < text.size() &&
               static_cast<unsigned char>(text[at + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE) {
      // In UTF-8 the two characters are EF BF BE and EF BF BF, so the last bit of the third byte
      // picks the code: BF gives FFFF.
      hex_form(out, 0xFFFE | (static_cast<unsigned char>(text[at + 2]) & 1));
      at += 2;
    } else if (escape_form_at(text, at)) {
      // Only the underscore is replaced and the rest is copied as usual, so "_x0041_" becomes
      // "_x005F_x0041_". Its closing underscore is examined in turn, as it may open another form.
      out += "_x005F_";
    } else {
      out += text[at];
    }
  }
  return out;
}

std::optional<std::size_t> utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t extra;
    std::uint32_t code;
    if (c < 0x80) {
      extra = 0, code = c;
    } else if (c >= 0xC2 && c < 0xE0) {
      extra = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c < 0xF0) {
      extra = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c < 0xF5) {
      extra = 3, code = c & 0x07;
    } else {
      // Continuation bytes, C0, C1 and F5 upwards cannot start a character.
      return std::nullopt;
    }
    if (at + extra >= text.size() && extra > 0) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return std::nullopt;
    // Code points from U+10000 take a surrogate pair.
    units += code >= 0x10000 ? 2 : 1;
    at += extra + 1;
  }
  return units;
}

}  // namespace corvane::xlsx
