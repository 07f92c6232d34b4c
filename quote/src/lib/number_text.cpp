#include "lib/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace corvane {
namespace {

// At most 17 significant digits: the shortest text of a double never needs more.
struct Decimal {
  char digits[24];     // no leading or trailing zeros
  std::size_t count;   // digits used
  int exponent;        // value = 0.digits × 10^exponent
};

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};  // all exact
constexpr double kTwoTo50 = 1125899906842624.0;

Decimal from_digits(std::string_view text, int exponent) {
  Decimal d{{}, std::min(text.size(), sizeof d.digits), exponent};
  std::memcpy(d.digits, text.data(), d.count);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// The quick answer for a value with few significant digits (the usual measure, price or
// rate): N × 10^-k for the smallest k whose nearest integer N reads back exactly, as long as
// value × 10^k stays below 2^50. There the product is within 1/16 of the exact one, so N is
// the nearest integer to it, which is the digit string the search below tries at that
// precision; and the values that read back as this double span at most 1/4, so no other
// integer can. `exhausted` tells that every candidate of up to 15 digits was tried.
std::optional<Decimal> few_digits(double value, bool& exhausted) {
  exhausted = false;
  for (int k = 0; k < static_cast<int>(std::size(kPow10)); ++k) {
    const double scaled = value * kPow10[k];
    if (scaled >= kTwoTo50) {
      exhausted = k > 0;
      return std::nullopt;
    }
    const double n = std::round(scaled);
    if (n / kPow10[k] != value) continue;  // exact operands: correctly rounded like strtod
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(n));
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    return from_digits(text, static_cast<int>(text.size()) - k);
  }
  return std::nullopt;
}

__extension__ typedef unsigned __int128 u128;  // GCC and Clang, also for wasm32

// 10^0 to 10^22, the exponents the exact paths use.
constexpr auto kPow10Wide = [] {
  std::array<u128, std::size(kPow10)> table{};
  u128 p = 1;
  for (u128& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}();

constexpr u128 pow10_wide(int k) { return kPow10Wide[static_cast<std::size_t>(k)]; }

// value × 10^k rounded to an integer with halves to even, exactly, for value = m × 2^-s.
u128 scaled_exactly(std::uint64_t m, int s, int k) {
  const u128 product = u128{m} * pow10_wide(k);
  if (s == 0) return product;
  u128 n = product >> s;
  const u128 rest = product - (n << s);
  const u128 half = u128{1} << (s - 1);
  if (rest > half || (rest == half && (n & 1) != 0)) ++n;
  return n;
}

// Whether n × 10^-k reads back as value = m × 2^-s: it lies within half the gap to either
// neighbour (a quarter below a power of two, whose lower neighbour is nearer), a tie counting
// when m is even, as strtod rounds.
bool reads_back(std::uint64_t m, int s, int k, u128 n) {
  const u128 product = u128{m} * pow10_wide(k);
  const u128 decimal = n << s;
  const u128 gap = pow10_wide(k);
  const bool even = (m & 1) == 0;
  if (decimal >= product) {
    const u128 twice = (decimal - product) * 2;
    return twice < gap || (twice == gap && even);
  }
  const bool nearer_below = m == (std::uint64_t{1} << 52) && s < 1074;
  const u128 scaled = (product - decimal) * (nearer_below ? 4 : 2);
  return scaled < gap || (scaled == gap && even);
}

// The answer of 16 or 17 digits, once few_digits has ruled out 15 or fewer, computed exactly
// for values from 10^-5 to 2^53 (m × 10^k stays below 2^127): the nearest 16-digit decimal,
// or else the nearest 17-digit one, as the search below would find them.
std::optional<Decimal> many_digits(double value) {
  if (!(value >= 1e-5 && value < 9007199254740992.0)) return std::nullopt;
  int e2 = 0;
  const double f = std::frexp(value, &e2);  // value = f × 2^e2, 0.5 ≤ f < 1
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  const int s = 53 - e2;
  // Only an estimate of the decimal exponent; the digit count below corrects it.
  const int e10 = static_cast<int>(std::floor(std::log10(value)));
  for (int count = 16; count <= 17; ++count) {
    int k = count - 1 - e10;
    u128 n = 0;
    for (int tries = 0; tries < 3 && k >= 0 && k <= 22; ++tries) {
      n = scaled_exactly(m, s, k);
      if (n >= pow10_wide(count)) --k;
      else if (n < pow10_wide(count - 1)) ++k;
      else break;
    }
    if (k < 0 || k > 22 || n >= pow10_wide(count) || n < pow10_wide(count - 1)) return std::nullopt;
    if (count == 17 || reads_back(m, s, k, n)) {
      char buf[24];
      const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(n));
      const std::string_view text(buf, static_cast<std::size_t>(end - buf));
      return from_digits(text, static_cast<int>(text.size()) - k);
    }
  }
  return std::nullopt;
}

// printf's %e and strtod are correctly rounded both in glibc and in the WebAssembly libc, so
// the first precision that reads back exactly gives the same digits on both. The exact paths
// above answer what this search would, for nearly every value a quotation holds.
Decimal shortest(double value) {
  bool exhausted = false;
  if (auto quick = few_digits(value, exhausted)) return std::move(*quick);
  if (exhausted) {
    if (auto exact = many_digits(value)) return std::move(*exact);
  }
  char buf[40];
  for (int precision = exhausted ? 16 : 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    if (precision == 17 || std::strtod(buf, nullptr) == value) break;
  }
  std::string_view text(buf);
  std::size_t e = text.find('e');
  char digits[24];
  std::size_t count = 0;
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9' && count < sizeof digits) digits[count++] = c;
  return from_digits({digits, count}, std::atoi(buf + e + 1) + 1);
}

}  // namespace

NumberText format_number_in_place(double value) {
  NumberText out;
  auto put = [&](std::string_view piece) {
    std::memcpy(out.text + out.size, piece.data(), piece.size());
    out.size += piece.size();
  };
  auto zeros = [&](int count) {
    std::memset(out.text + out.size, '0', static_cast<std::size_t>(count));
    out.size += static_cast<std::size_t>(count);
  };
  if (!std::isfinite(value)) {
    put("null");
    return out;
  }
  if (value == 0) {
    put("0");
    return out;
  }
  if (value < 0) {
    put("-");
    value = -value;
  }
  const Decimal d = shortest(value);
  const std::string_view digits(d.digits, d.count);
  const int k = static_cast<int>(d.count);
  const int n = d.exponent;
  if (k <= n && n <= 21) {
    put(digits);
    zeros(n - k);
  } else if (0 < n && n <= 21) {
    put(digits.substr(0, static_cast<std::size_t>(n)));
    put(".");
    put(digits.substr(static_cast<std::size_t>(n)));
  } else if (-6 < n && n <= 0) {
    put("0.");
    zeros(-n);
    put(digits);
  } else {
    put(digits.substr(0, 1));
    if (k > 1) {
      put(".");
      put(digits.substr(1));
    }
    put(n - 1 < 0 ? "e-" : "e+");
    char exponent[8];
    const auto [end, ec] = std::to_chars(exponent, std::end(exponent), std::abs(n - 1));
    put({exponent, static_cast<std::size_t>(end - exponent)});
  }
  return out;
}

std::string format_number(double value) {
  return std::string(format_number_in_place(value).view());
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
