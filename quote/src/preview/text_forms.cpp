#include "preview/text_forms.hpp"

#include <algorithm>
#include <cstdint>

#include "lib/text.hpp"
#include "preview/unicode_tables.hpp"

namespace corvane {
namespace {

// A byte that is not part of valid UTF-8 is carried as this offset plus the byte, outside the
// code-point range, so that it is written back unchanged and matches nothing.
constexpr char32_t raw_byte_base = 0x110000;

std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    }
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.push_back(cp);
      i += len;
    } else {
      out.push_back(raw_byte_base + b0);
      ++i;
    }
  }
  return out;
}

void encode(char32_t cp, std::string& out) {
  if (cp >= raw_byte_base) {
    out.push_back(static_cast<char>(cp - raw_byte_base));
  } else if (cp < 0x80) {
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

std::string encode(const std::u32string& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) encode(cp, out);
  return out;
}

std::string map_case(std::string_view s, const unicode::CaseMapping* table, std::size_t size) {
  std::string out;
  out.reserve(s.size());
  const auto* end = table + size;
  for (char32_t cp : decode(s)) {
    const auto* hit = std::lower_bound(
        table, end, cp, [](const unicode::CaseMapping& m, char32_t c) { return m.from < c; });
    if (hit != end && hit->from == cp) {
      for (std::uint8_t k = 0; k < hit->length; ++k) encode(hit->to[k], out);
    } else {
      encode(cp, out);
    }
  }
  return out;
}

bool is_compact_dropped(char32_t c) {
  return is_white_space(c) || c == U'-' || c == U'.' || c == U'/' || c == U'_';
}

}  // namespace

bool is_white_space(char32_t c) {
  const auto* begin = unicode::white_space_ranges;
  const auto* end = begin + unicode::white_space_ranges_size;
  const auto* hit = std::lower_bound(
      begin, end, c, [](const unicode::CodeRange& r, char32_t x) { return r.last < x; });
  return hit != end && hit->first <= c;
}

std::string to_upper(std::string_view s) {
  return map_case(s, unicode::upper_mappings, unicode::upper_mappings_size);
}

std::string to_lower(std::string_view s) {
  return map_case(s, unicode::lower_mappings, unicode::lower_mappings_size);
}

std::vector<std::string> split_white_space(std::string_view s) {
  std::vector<std::string> words;
  std::u32string word;
  for (char32_t cp : decode(s)) {
    if (is_white_space(cp)) {
      if (!word.empty()) words.push_back(encode(word));
      word.clear();
    } else {
      word.push_back(cp);
    }
  }
  if (!word.empty()) words.push_back(encode(word));
  return words;
}

std::string remove_all(std::string_view s, std::string_view needle) {
  if (needle.empty()) return std::string(s);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = s.find(needle); at != std::string_view::npos; at = s.find(needle, from)) {
    out.append(s.substr(from, at - from));
    from = at + needle.size();
  }
  out.append(s.substr(from));
  return out;
}

bool contains(std::string_view s, std::string_view needle) {
  return s.find(needle) != std::string_view::npos;
}

std::string compact(std::string_view s) {
  std::u32string kept;
  for (char32_t cp : decode(to_upper(s))) {
    if (!is_compact_dropped(cp)) kept.push_back(cp);
  }
  return encode(kept);
}

std::string process_key(std::string_view s) {
  std::u32string kept;
  for (char32_t cp : decode(to_lower(s))) {
    if (!is_white_space(cp)) kept.push_back(cp);
  }
  return encode(kept);
}

std::string category_key(std::string_view s) { return to_lower(trim(s)); }

}  // namespace corvane
