/*
 * Pins the preview's text and number forms, mostly with tables of inputs and the exact results
 * they must give. The text tests start with case mapping and white space, which the stainless
 * tests build on: a designation is checked in its compacted form, while the looser checks and
 * grade forms take text as typed. The number tests fix single roundings first, then compare the
 * displays with printf over a large repeatable sample. No test leaves state for another, so they
 * can run in any order.
 */
#include "preview/text_forms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "preview/numbers.hpp"
#include "preview/stainless.hpp"

namespace corvane {
namespace {

// Full mapping can change the length: one ß becomes two letters, one ﬃ three, and İ becomes i plus
// a combining dot. A mapping that swaps one character for one would fail here.
TEST(TextForms, CaseMappingIsFullUnicode) {
  EXPECT_EQ(to_upper("straße"), "STRASSE");
  EXPECT_EQ(to_upper("ﬃ"), "FFI");
  EXPECT_EQ(to_upper("ｓｕｓ３０４"), "ＳＵＳ３０４");  // full-width letters have cases too
  EXPECT_EQ(to_lower("İ"), "i\u0307");
  EXPECT_EQ(to_lower("ΑΒΓ Ключ"), "αβγ ключ");
  EXPECT_EQ(to_upper("不锈钢"), "不锈钢");
}

// The byte ff never occurs in UTF-8, and e6 9d is a three-byte character cut short. Both must
// survive while the letters around them are still mapped.
TEST(TextForms, InvalidUtf8PassesThroughUnchanged) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x9d
  // escape.
  const std::string broken =
      "a\xff\xe6\x9d"
      "b";
  EXPECT_EQ(to_upper(broken),
            "A\xff\xe6\x9d"
            "B");
}

TEST(TextForms, WhiteSpaceIsTheUnicodeSet) {
  EXPECT_EQ(compact("sus\u3000304"), "SUS304");
  // Besides white space, compact drops the separators - . / and _, then gives upper case;
  // process_key gives lower case.
  EXPECT_EQ(compact(" a-b.c/d_e\u2003f "), "ABCDEF");
  EXPECT_EQ(process_key("焊 接"), "焊接");
  EXPECT_EQ(process_key("Laser\u00a0CUT"), "lasercut");
  EXPECT_EQ(category_key("  不锈钢 "), "不锈钢");
  // Zero-width space is not white space in Unicode.
  EXPECT_EQ(compact("\u200bx"), "\u200bX");
  const std::vector<std::string> words{"SUS", "304", "板"};
  // A run of mixed spaces is one break, and spaces at the ends give no empty words.
  EXPECT_EQ(split_white_space(" SUS\u3000304  板 "), words);
}

// Finding 不锈钢 is not enough: a word before it (仿, 非, 代, 类) or 色 after it turns the answer to
// false. A bare 304 is a designation, not the name, so it is false here too.
TEST(Stainless, NamesStainlessUnlessAnImitation) {
  EXPECT_TRUE(names_stainless("304不锈钢板"));
  EXPECT_TRUE(names_stainless("不锈钢"));
  for (const char* text :
       {"仿不锈钢304", "非不锈钢", "代不锈钢", "类不锈钢", "不锈钢色喷涂", "304"}) {
    EXPECT_FALSE(names_stainless(text)) << text;
  }
}

// Inputs are already compacted, so only ASCII capitals and digits match. Near misses matter most:
// S30408 passes but S3040 is a digit short, 440C passes but 440 does not, and SS410 fails although
// 410 and SSAISI410 pass.
TEST(Stainless, Designations) {
  struct Case {
    const char* compact;
    bool stainless;
  };
  const Case cases[] = {
      {"SUS304", true},         {"SUH409", true},        {"STS430", true},    {"304", true},
      {"304L", true},           {"316TI", true},         {"AISI316L", true},  {"UNSS30408", true},
      {"S30408", true},         {"S31603", true},        {"S60000", false},   {"S3040", false},
      {"TP304H", true},         {"SSTP316L", true},      {"SS304", true},     {"SS400", false},
      {"SS410", false},         {"410", true},           {"SSAISI410", true}, {"440", false},
      {"440C", true},           {"174PH", true},         {"PH", false},       {"06CR19NI10", true},
      {"022CR17NI12MO2", true}, {"12CR17MN6NI5N", true}, {"10CR17", true},    {"06CR10", false},
      {"CR19NI10", false},      {"14301", true},         {"14404", true},     {"14601", false},
      {"143010", false},        {"Q235", false},         {"SPCC", false},     {"", false},
      {"304X", false},          {"2205", true},          {"904L", true},      {"３０４", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_stainless_designation(c.compact), c.stainless) << c.compact;
  }
}

// Raw text passes by name or by designation: "1.4301" counts because its compacted form, 14301, is
// in the table above.
TEST(Stainless, LooksStainless) {
  for (const char* text :
       {"SUS304", "sus 304", "AISI 304", "不锈钢", "UNS S31603", "1.4301", "ss 316l"}) {
    EXPECT_TRUE(looks_stainless(text)) << text;
  }
  for (const char* text : {"Q235", "仿不锈钢", "SS400", "AL5052"}) {
    EXPECT_FALSE(looks_stainless(text)) << text;
  }
}

// grade_plain drops a leading SUS or SS whatever follows, so SS400 gives 400 and SUS gives an
// empty text. grade_core keeps the prefix in those rows and drops it before grades such as 304; it
// also removes 不锈钢 and a closing 板, which grade_plain keeps. Full-width letters are not folded to
// ASCII, so no prefix is found in them.
TEST(Stainless, GradeForms) {
  struct Case {
    const char* text;
    const char* core;
    const char* plain;
  };
  const Case cases[] = {
      {"SUS304", "304", "304"},
      {"304不锈钢板", "304", "304不锈钢板"},
      {"SS304", "304", "304"},
      {"SS316L", "316L", "316L"},
      {"AISI 304", "AISI304", "AISI304"},
      {"SS400", "SS400", "400"},
      {"sus-304", "304", "304"},
      {"SUS", "SUS", ""},
      {"SUSX", "SUSX", "X"},
      {"仿不锈钢304", "仿304", "仿不锈钢304"},
      {"1.4301", "14301", "14301"},
      {"Q235B 热轧板", "Q235B热轧", "Q235B热轧板"},
      {"ＳＵＳ３０４", "ＳＵＳ３０４", "ＳＵＳ３０４"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grade_core(c.text), c.core) << c.text;
    EXPECT_EQ(grade_plain(c.text), c.plain) << c.text;
  }
}

TEST(Numbers, RoundToCentHalvesAwayFromZero) {
  // 0.125 is exact in binary, so this is a true tie: 12.5 goes to 13.
  EXPECT_EQ(round2(0.125), 0.13);
  EXPECT_EQ(round2(-0.125), -0.13);
  EXPECT_EQ(round2(-0.005), -0.01);  // -0.005 × 100 is exactly -0.5 in binary
  EXPECT_EQ(round2(1.005), 1.0);     // 1.005 × 100 is just below 100.5 in binary
  EXPECT_EQ(round2(2.675), 2.68);    // 2.675 × 100 rounds up to 267.5 in binary
  // Scaling to 1e302 still fits a double, and a value this large has no cents to round.
  EXPECT_EQ(round2(1e300), 1e300);
}

TEST(Numbers, DivisionByZeroIsIeee) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(divide(1, 0), inf);
  EXPECT_EQ(divide(-1, 0), -inf);
  EXPECT_EQ(divide(1, -0.0), -inf);
  // NaN is unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(divide(0, 0)));
  EXPECT_EQ(divide(3, 4), 0.75);
}

TEST(Numbers, Texts) {
  struct Case {
    double value;
    const char* shortest;
    const char* display;
    const char* money;
  };
  // The -0.0001 row shows where the displays differ: number_display drops the sign of a rounded
  // zero, money_display keeps it. The 1e21 row requires full digits instead of an exponent.
  const Case cases[] = {
      {35.0, "35", "35", "35.00"},
      {1.5, "1.5", "1.5", "1.50"},
      {0.12345, "0.12345", "0.123", "0.12"},
      {0.1 + 0.2, "0.30000000000000004", "0.3", "0.30"},
      {-0.0001, "-0.0001", "0", "-0.00"},
      {1234.5, "1234.5", "1234.5", "1,234.50"},
      {-1234567.891, "-1234567.891", "-1234567.891", "-1,234,567.89"},
      {1e21, "1e+21", "1000000000000000000000", "1,000,000,000,000,000,000,000.00"},
      {1e-7, "1e-7", "0", "0.00"},
      {123456789012.0, "123456789012", "123456789012", "123,456,789,012.00"},
      {5e-324, "5e-324", "0", "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_display(c.value), c.display) << c.shortest;
    EXPECT_EQ(money_display(c.value), c.money) << c.shortest;
  }
  EXPECT_EQ(number_display(-std::numeric_limits<double>::infinity()), "-Infinity");
}

// The displays as defined on printf's digits: three decimals without trailing zeros ("-0"
// as "0"), and the absolute value at two decimals grouped by three, "-" when negative.
std::string printf_number_display(double value) {
  // The largest double has 309 digits before the point, so sign, decimals and terminator fit
  // easily.
  char text[512];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  // The point stops the zero trimming, so 1000.000 becomes "1000." and then "1000", not "1".
  if (shown.back() == '.') shown.pop_back();
  return shown == "-0" ? "0" : shown;
}

std::string printf_money_display(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(value));
  const std::string plain = text;
  const std::size_t point = plain.find('.');
  // The sign comes from the value, not the digits: -0.0001 gives "-0.00", but -0.0 is not below
  // zero and gives "0.00".
  std::string shown = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < point; ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: in 1234.50 that is
    // at i = 1, with three left. The i > 0 test keeps 123 from starting with a comma.
    if (i > 0 && (point - i) % 3 == 0) shown += ',';
    shown += plain[i];
  }
  return shown + plain.substr(point);
}

TEST(Numbers, FixedDecimalsAgreeWithPrintf) {
  // The fixed seed lets a failing value come back on the next run.
  std::mt19937_64 random(7);
  // Hand-picked edges: ties at zero, two and three decimals (2.5, 0.125, 1.0625), the largest
  // double that still has a fraction (4503599627370495.5), and both sides of 2^53.
  std::vector<double> values = {0.0, -0.0, 1.0625, 2.5, 0.125, -0.0005, 0.0004999, 4503599627370495.5,
                                9007199254740991.0, 9007199254740992.0, 1e300, 5e-324, std::ldexp(1.0, -11)};
  for (int i = 0; i < 100000; ++i) {
    // Exact binary ties at every place, cents and measures, and any magnitude.
    values.push_back(static_cast<double>(random() % 100000000) / 1024 - 40000);
    values.push_back(static_cast<double>(random() % 100000000) / 100 * 1.13);
    // The exponent runs from -60 to 19; the cast to int comes before the subtraction so that it
    // can go negative.
    values.push_back(std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 80) - 60));
  }
  int mismatches = 0;
  for (double value : values) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
      // The && counts only real mismatches, and only the first ten are printed, since a broken
      // routine could fail millions of comparisons.
      if (fixed_decimals(value, decimals) != expected && ++mismatches <= 10)
        ADD_FAILURE() << expected << " was written " << fixed_decimals(value, decimals);
    }
    // Both signs are tried because each display treats the minus in its own way.
    for (double signed_value : {value, -value}) {
      if (number_display(signed_value) != printf_number_display(signed_value) && ++mismatches <= 10)
        ADD_FAILURE() << printf_number_display(signed_value) << " was shown "
                      << number_display(signed_value);
      if (money_display(signed_value) != printf_money_display(signed_value) && ++mismatches <= 10)
        ADD_FAILURE() << printf_money_display(signed_value) << " was shown "
                      << money_display(signed_value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace corvane
