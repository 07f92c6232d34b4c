#include "preview/numbers.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace corvane {
namespace {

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
  return print("%.*f", decimals, x);
}

std::string number_display(double x) {
  std::string text = fixed_decimals(x, 3);
  if (!std::isfinite(x)) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

std::string money_display(double x) {
  if (!std::isfinite(x)) return non_finite_text(x);
  const std::string plain = fixed_decimals(std::fabs(x), 2);
  const std::size_t point = plain.find('.');
  std::string grouped;
  for (std::size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(plain[i]);
  }
  return (x < 0 ? "-" : "") + grouped + plain.substr(point);
}

}  // namespace corvane
