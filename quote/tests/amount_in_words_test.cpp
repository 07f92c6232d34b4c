#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "render/words.hpp"

namespace corvane::quote {
namespace {

struct WordsCase {
  double amount;
  const char* words;
};

TEST(AmountInWords, WritesCapitalNumerals) {
  const WordsCase cases[] = {
      {10, "壹拾元整"},
      {10005, "壹万零伍元整"},
      {100.5, "壹佰元伍角"},
      {100.05, "壹佰元零伍分"},
      {0.3, "叁角"},
      {0.05, "伍分"},
      {0.35, "叁角伍分"},
      {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {0, "零元整"},
      {-5, "负伍元整"},
      {-0.0, "零元整"},
      {-0.001, "零元整"},  // rounds to nothing: no sign
      {-1234.5, "负壹仟贰佰叁拾肆元伍角"},
      {100000005, "壹亿零伍元整"},  // a hundred million and five
      {100010000, "壹亿零壹万元整"},
      {1010, "壹仟零壹拾元整"},
      {10100, "壹万零壹佰元整"},
      {200000000000, "贰仟亿元整"},
      {1000000000000, "壹万亿元整"},
      {99.999, "壹佰元整"},  // rounded to the cent first
      {1e20, "壹万亿元整"},  // every group from the fourth on is 万亿
  };
  for (const auto& c : cases) EXPECT_EQ(amount_in_words(c.amount), c.words) << c.amount;
}

TEST(AmountInWords, HugeAndNonFiniteAmountsDoNotTrap) {
  EXPECT_FALSE(amount_in_words(1e300).empty());
  EXPECT_EQ(amount_in_words(std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(amount_in_words(std::nan("")), "");
}

}  // namespace
}  // namespace corvane::quote
