/*
 * Normalises UTF-8 text into forms and keys that can be compared. Case mapping, white space
 * splitting and dropping characters share one walk over the code points, which hands each callback
 * the original bytes, so malformed input passes through unchanged instead of failing. Case and
 * white space are looked up by binary search in the Unicode tables, which must therefore stay
 * sorted. Searching and removing substrings work on bytes directly.
 */
#include "preview/text_forms.hpp"

#include <algorithm>
#include <cstdint>

#include "lib/text.hpp"
#include "preview/unicode_tables.hpp"

namespace corvane {
namespace {

// One step through UTF-8: the code point at a position and how many bytes it takes. A byte
// that does not start a valid sequence stands for itself (one byte, no code point), so it is
// copied unchanged and matches nothing.
struct Step {
  char32_t cp;  // `invalid` for a stray byte
  std::size_t len;
};

// Above U+10FFFF, so no decoded code point can equal it.
constexpr char32_t invalid = 0xFFFFFFFF;

// Needs i < s.size(). The bytes E4 B8 8D start with 4, then give 0x138, then 0x4E0D, with length
// 3.
Step step_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length. It refuses overlong forms: C0 AF decodes to
  // 0x2F, below 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  }
  // Checked before the following bytes are read, so a sequence cut off at the end of the text
  // counts as stray.
  bool ok = len != 0 && i + len <= s.size();
  for (std::size_t k = 1; ok && k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    ok = (b & 0xC0) == 0x80;
    cp = (cp << 6) | (b & 0x3F);
  }
  ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  // A failed sequence uses up one byte, so a valid character right after a broken lead byte is
  // still decoded.
  return ok ? Step{cp, len} : Step{invalid, 1};
}

// Calls `fn(cp, bytes)` for each code point (or stray byte) of `s`, with its own bytes.
template <class Fn>
void for_each_code_point(std::string_view s, Fn fn) {
  // A step is at least one byte long, so the walk ends even on malformed text.
  for (std::size_t i = 0; i < s.size();) {
    const Step step = step_at(s, i);
    fn(step.cp, s.substr(i, step.len));
    i += step.len;
  }
}

// The reverse of step_at: 0x4E0D gives E4 B8 8D. The value is not checked, so it must be a real
// code point.
void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

enum class Case { upper, lower };

// The result can differ in length from the input, since one code point may map to several; the
// reserve is just a starting size.
std::string map_case(std::string_view s, Case to) {
  const auto* table = to == Case::upper ? unicode::upper_mappings : unicode::lower_mappings;
  const auto* end = table + (to == Case::upper ? unicode::upper_mappings_size
                                               : unicode::lower_mappings_size);
  std::string out;
  out.reserve(s.size());
  for_each_code_point(s, [&](char32_t cp, std::string_view bytes) {
    if (cp < 0x80) {  // ASCII maps only its own letters, and the tables agree
      char c = static_cast<char>(cp);
      if (to == Case::upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (to == Case::lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      out.push_back(c);
      return;
    }
    const auto* hit = std::lower_bound(
        table, end, cp, [](const unicode::CaseMapping& m, char32_t c) { return m.from < c; });
    // Stray bytes must be copied raw, as encode would turn the marker into other bytes. The end
    // test has to come before hit is read.
    if (cp == invalid || hit == end || hit->from != cp) {
      out.append(bytes);
      return;
    }
    for (std::uint8_t k = 0; k < hit->length; ++k) encode(hit->to[k], out);
  });
  return out;
}

// `s` without the code points for which `drop` holds.
template <class Drop>
std::string without(std::string_view s, Drop drop) {
  std::string out;
  out.reserve(s.size());
  for_each_code_point(s, [&](char32_t cp, std::string_view bytes) {
    if (!drop(cp)) out.append(bytes);
  });
  return out;
}

// Dropping the dot also merges numbers: 1.5 and 15 compact to the same text.
bool is_compact_dropped(char32_t c) {
  return c == U'-' || c == U'.' || c == U'/' || c == U'_' || is_white_space(c);
}

}  // namespace

bool is_white_space(char32_t c) {
  const auto* begin = unicode::white_space_ranges;
  const auto* end = begin + unicode::white_space_ranges_size;
  // Finds the first range that ends at or after c; c is white space if that range also starts at
  // or before it. This needs sorted ranges that do not overlap.
  const auto* hit = std::lower_bound(
      begin, end, c, [](const unicode::CodeRange& r, char32_t x) { return r.last < x; });
  return hit != end && hit->first <= c;
}

std::string to_upper(std::string_view s) { return map_case(s, Case::upper); }

std::string to_lower(std::string_view s) { return map_case(s, Case::lower); }

std::vector<std::string> split_white_space(std::string_view s) {
  std::vector<std::string> words;
  std::string word;
  for_each_code_point(s, [&](char32_t cp, std::string_view bytes) {
    if (!is_white_space(cp)) {
      // Runs of white space, and white space at either end, yield no empty words.
      word.append(bytes);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word.
      word.clear();
    }
  });
  // The last word has no white space after it to push it.
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string remove_all(std::string_view s, std::string_view needle) {
  // An empty needle would be found at the same place forever.
  if (needle.empty()) return std::string(s);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = s.find(needle); at != std::string_view::npos; at = s.find(needle, from)) {
    out.append(s.substr(from, at - from));
    // Goes on after the match without looking back, so text joined by a removal stays: taking "ab"
    // out of "aabb" leaves "ab".
    from = at + needle.size();
  }
  out.append(s.substr(from));
  return out;
}

bool contains(std::string_view s, std::string_view needle) {
  return s.find(needle) != std::string_view::npos;
}

// "sus 304-l" becomes SUS304L, the form the designation patterns expect.
std::string compact(std::string_view s) { return without(to_upper(s), is_compact_dropped); }

// Punctuation stays, unlike in compact: "Laser Cut" gives lasercut, but "laser-cut" keeps its
// hyphen.
std::string process_key(std::string_view s) { return without(to_lower(s), is_white_space); }

std::string category_key(std::string_view s) { return to_lower(trim(s)); }

}  // namespace corvane
