// Number texts: shortest round-trip digits in JavaScript's layout, and guarded conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lib/number_text.hpp"

namespace corvane {
namespace {

TEST(FormatNumber, MatchesJavaScript) {
  // Expected texts are what JavaScript's String(x) gives.
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {50, "50"},
      {-12.5, "-12.5"},
      {-0.0, "0"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {2.5e-5, "0.000025"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {9007199254740994.0, "9007199254740994"},
      {1.0 / 3, "0.3333333333333333"},
      {1.23e-18, "1.23e-18"},
      {7.93, "7.93"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_number(value), text) << text;
}

// The plain search (the first %e precision that strtod reads back) in JavaScript's layout:
// what the quick paths must agree with digit for digit.
std::string searched(double value) {
  if (value == 0) return "0";
  char buf[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    if (precision == 17 || std::strtod(buf, nullptr) == std::fabs(value)) break;
  }
  std::string digits;
  const char* e = std::strchr(buf, 'e');
  for (const char* c = buf; c < e; ++c)
    if (*c != '.') digits += *c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = static_cast<int>(digits.size());
  const int n = std::atoi(e + 1) + 1;
  std::string out = value < 0 ? "-" : "";
  if (k <= n && n <= 21) return out + digits + std::string(n - k, '0');
  if (0 < n && n <= 21) return out + digits.substr(0, n) + "." + digits.substr(n);
  if (-6 < n && n <= 0) return out + "0." + std::string(-n, '0') + digits;
  out += digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e";
  return out + (n - 1 < 0 ? "-" : "+") + std::to_string(std::abs(n - 1));
}

TEST(FormatNumber, AgreesWithTheRoundTripSearch) {
  std::mt19937_64 random(20250301);
  std::vector<double> values;
  for (int i = 0; i < 30000; ++i) {
    // Any bit pattern; decimals of a few places at every scale (where the quick path
    // answers); products and quotients of such decimals, as prices and weights are made.
    const std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
    const double decimal = static_cast<double>(random() % 10000000) /
                           std::pow(10.0, static_cast<double>(random() % 30)) *
                           std::pow(10.0, static_cast<double>(random() % 8));
    values.push_back(decimal);
    values.push_back(decimal * 7.93 * 1.13);
    values.push_back(decimal / 3);
    // Full 53-bit significands at every scale of the exact 16- and 17-digit path.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 110)));
  }
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e308)});
  }
  for (double x = 0.005; x < 100; x += 0.005) values.push_back(x);  // accumulated steps
  int mismatches = 0;
  for (double value : values) {
    if (format_number(value) != searched(value) && ++mismatches <= 10)
      ADD_FAILURE() << searched(value) << " was written " << format_number(value);
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size();
}

TEST(FormatNumber, NonFiniteIsNull) {
  EXPECT_EQ(format_number(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(format_number(std::nan("")), "null");
}

TEST(CheckedConversions, RefuseWhatDoesNotFit) {
  EXPECT_EQ(checked_u32(3), 3u);
  EXPECT_EQ(checked_u32(4294967295.0), 4294967295u);
  EXPECT_FALSE(checked_u32(4294967296.0));
  EXPECT_FALSE(checked_u32(-1));
  EXPECT_FALSE(checked_u32(2.5));
  EXPECT_FALSE(checked_u32(std::nan("")));
  EXPECT_EQ(checked_i64(-9223372036854775808.0), INT64_MIN);
  EXPECT_FALSE(checked_i64(9223372036854775808.0));
  EXPECT_FALSE(checked_i64(std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace corvane
