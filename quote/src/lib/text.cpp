/*
 * Trims white space by decoding whole UTF-8 characters, forward from the start and then backward
 * from the end. The result is a view into the caller's text, which must outlive it.
 */
#include "lib/text.hpp"

#include <cstdint>

namespace corvane {
namespace {

bool is_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t sequence_length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

std::uint32_t decode(std::string_view s, std::size_t at, std::size_t len) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  if (len == 1) return byte(0);
  // Keeps the payload bits of the lead byte. For E3 80 80 the mask is 0x0F, giving 3, and two
  // shifts by six make it 0x3000, the ideographic space.
  std::uint32_t cp = byte(0) & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
  return cp;
}

}  // namespace

std::string_view trim(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t len = sequence_length(static_cast<unsigned char>(text[start]));
    // The length test comes first, so a sequence cut off at the end is kept and never read past.
    if (start + len > text.size() || !is_space(decode(text, start, len))) break;
    start += len;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    std::size_t len = end - begin;
    if (len != sequence_length(static_cast<unsigned char>(text[begin])) ||
        !is_space(decode(text, begin, len)))
      break;
    end = begin;
  }
  return text.substr(start, end - start);
}

}  // namespace corvane
