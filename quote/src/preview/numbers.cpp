#include "preview/numbers.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace corvane {
namespace {

constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000};

std::string non_finite_text(double x) {
  if (std::isnan(x)) return "NaN";
  return x < 0 ? "-Infinity" : "Infinity";
}

std::string print(const char* format, int precision, double x) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, precision, x);
  if (n < 0) return "";
  if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, precision, x);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

// |x| × 10^N with halves to even, as printf rounds "%.Nf", for N up to 3 and |x| below 2^53,
// computed exactly: |x| is m × 2^e with m below 2^53, so m × 10^N fits 64 bits. A value below
// 2^-11 in magnitude shows as zero at three decimals and less.
std::optional<std::uint64_t> scaled_exactly(double x, int decimals) {
  const double a = std::fabs(x);
  if (decimals < 0 || decimals > 3 || !(a < 9007199254740992.0)) return std::nullopt;
  if (a == 0) return 0;
  int e2 = 0;
  const double f = std::frexp(a, &e2);  // a = f × 2^e2
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));  // exact
  const std::uint64_t p = m * kPow10[decimals];
  const int shift = 53 - e2;
  if (shift <= 0) return p << -shift;
  if (shift >= 64) return 0;
  std::uint64_t scaled = p >> shift;
  const std::uint64_t rest = p & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
  return scaled;
}

// The digits of `scaled` with `decimals` of them after the point, written from the last one
// back so that the text ends at `end`; the whole digits in groups of three separated by ","
// when `grouped`. Answers where the text starts.
char* write_fixed(char* end, std::uint64_t scaled, int decimals, bool grouped) {
  char* at = end;
  for (int d = 0; d < decimals; ++d, scaled /= 10) *--at = static_cast<char>('0' + scaled % 10);
  if (decimals > 0) *--at = '.';
  int whole = 0;
  do {
    if (grouped && whole > 0 && whole % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
    ++whole;
  } while (scaled != 0);
  return at;
}

// Room for the longest exact text: 2^53 × 1000 has 19 digits, with six commas, the point, three
// decimals and the sign.
constexpr std::size_t kFixedRoom = 32;

}  // namespace

double round2(double x) { return std::round(x * 100) / 100; }

double divide(double a, double b) {
  if (b != 0 || std::isnan(b)) return a / b;
  if (a == 0 || std::isnan(a)) return std::numeric_limits<double>::quiet_NaN();
  const bool negative = std::signbit(a) != std::signbit(b);
  return negative ? -std::numeric_limits<double>::infinity()
                  : std::numeric_limits<double>::infinity();
}

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0; }

bool finite_positive(double x) { return std::isfinite(x) && x > 0; }

bool finite_not_negative(double x) { return std::isfinite(x) && x >= 0; }

std::string fixed_decimals(double x, int decimals) {
  if (!std::isfinite(x)) return non_finite_text(x);
  if (auto scaled = scaled_exactly(x, decimals)) {
    char text[kFixedRoom];
    char* at = write_fixed(std::end(text), *scaled, decimals, false);
    if (std::signbit(x)) *--at = '-';
    return std::string(at, std::end(text));
  }
  return print("%.*f", decimals, x);
}

std::string number_display(double x) {
  if (auto scaled = std::isfinite(x) ? scaled_exactly(x, 3) : std::nullopt) {
    char text[kFixedRoom];
    char* at = write_fixed(std::end(text), *scaled, 3, false);
    char* end = std::end(text);
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    // "-0" is shown as "0".
    if (std::signbit(x) && !(end - at == 1 && *at == '0')) *--at = '-';
    return std::string(at, end);
  }
  std::string text = fixed_decimals(x, 3);
  if (!std::isfinite(x)) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

std::string money_display(double x) {
  if (!std::isfinite(x)) return non_finite_text(x);
  if (auto scaled = scaled_exactly(x, 2)) {
    char text[kFixedRoom];
    char* at = write_fixed(std::end(text), *scaled, 2, true);
    if (x < 0) *--at = '-';
    return std::string(at, std::end(text));
  }
  const std::string plain = fixed_decimals(std::fabs(x), 2);
  const std::size_t point = plain.find('.');
  std::string grouped;
  grouped.reserve(plain.size() + point / 3 + 1);
  if (x < 0) grouped += '-';
  for (std::size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) grouped += ',';
    grouped += plain[i];
  }
  grouped.append(plain, point);
  return grouped;
}

}  // namespace corvane
