#include "lib/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace corvane {
namespace {

struct Decimal {
  std::string digits;  // no leading or trailing zeros
  int exponent;        // value = 0.digits × 10^exponent
};

// printf's %e and strtod are correctly rounded both in glibc and in the WebAssembly libc, so
// the first precision that reads back exactly gives the same digits on both.
Decimal shortest(double value) {
  char buf[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    if (precision == 17 || std::strtod(buf, nullptr) == value) break;
  }
  std::string_view text(buf);
  std::size_t e = text.find('e');
  Decimal d{std::string(), std::atoi(buf + e + 1) + 1};
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') d.digits += c;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

}  // namespace

std::string format_number(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";
  std::string out;
  if (value < 0) {
    out += '-';
    value = -value;
  }
  Decimal d = shortest(value);
  const int k = static_cast<int>(d.digits.size());
  const int n = d.exponent;
  if (k <= n && n <= 21) {
    out += d.digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += d.digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += d.digits;
  } else {
    out += d.digits[0];
    if (k > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    out += 'e';
    out += n - 1 < 0 ? '-' : '+';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

std::optional<std::uint32_t> checked_u32(double value) {
  if (!std::isfinite(value) || value != std::floor(value) || value < 0 || value > 4294967295.0)
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::int64_t> checked_i64(double value) {
  // 2^63 is exactly representable; every double below it in magnitude converts safely.
  if (!std::isfinite(value) || value != std::floor(value) || value < -9223372036854775808.0 ||
      value >= 9223372036854775808.0)
    return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace corvane
