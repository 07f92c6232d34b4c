// Number texts: shortest round-trip digits in JavaScript's layout, and guarded conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
