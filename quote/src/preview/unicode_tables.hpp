#pragma once
// Case mappings and the white-space set of the Unicode Character Database, generated into
// unicode_tables.cpp by quote/tools/gen_unicode_tables.py.

#include <cstddef>
#include <cstdint>

namespace corvane::unicode {

struct CaseMapping {
  std::uint32_t from;
  std::uint8_t length;  // 1 to 3 code points
  std::uint32_t to[3];
};

struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;  // inclusive
};

// Sorted by `from`; code points without an entry map to themselves.
extern const CaseMapping upper_mappings[];
extern const std::size_t upper_mappings_size;
extern const CaseMapping lower_mappings[];
extern const std::size_t lower_mappings_size;

// Sorted, disjoint ranges of the White_Space property.
extern const CodeRange white_space_ranges[];
extern const std::size_t white_space_ranges_size;

}  // namespace corvane::unicode
