/*
 * Counts and cuts UTF-8 text by code point without decoding it, by telling the bytes that continue
 * a character from those that start one. The results of trimming and cutting are views into the
 * caller's text and last no longer than it does.
 */
#include "text.hpp"

#include "lib/text.hpp"

namespace corvane::quote::render_text {
namespace {
// In UTF-8 the second and later bytes of a character have the form 10xxxxxx; all others begin one.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string_view trimmed(std::string_view text) { return corvane::trim(text); }

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  // Counting the starting bytes counts the code points: "é1" has three bytes, one of them a
  // continuation, and gives 2.
  for (char c : text) n += continuation(c) ? 0 : 1;
  return n;
}

// Each round steps over one starting byte and its continuation bytes, so the cut does not split a
// character: the first 2 of "é1x" are 3 bytes. A text shorter than count comes back whole.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    ++at;
    while (at < text.size() && continuation(text[at])) ++at;
  }
  return text.substr(0, at);
}

}  // namespace corvane::quote::render_text
