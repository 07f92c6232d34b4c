// Number formatting that gives the same text natively and in WebAssembly, whatever the
// standard library: the shortest decimal that reads back as the same double, laid out the
// way JavaScript writes numbers (so the web side's own JSON agrees with ours).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// 0.1 -> "0.1", 50 -> "50", 1e21 -> "1e+21", 1.5e-7 -> "1.5e-7", -0 -> "0".
// Non-finite values give "null": JSON has no text for them.
std::string format_number(double value);

// The same text held in place, for writers that append it at once.
struct NumberText {
  char text[32];  // the longest text, "-0.000001" and 16 more digits, has 25
  std::size_t size = 0;
  std::string_view view() const { return {text, size}; }
};
NumberText format_number_in_place(double value);

// A double as a whole count, only when it is an integer within the range (never an
// unchecked conversion of a value that came from input).
std::optional<std::uint32_t> checked_u32(double value);
std::optional<std::int64_t> checked_i64(double value);

}  // namespace corvane
