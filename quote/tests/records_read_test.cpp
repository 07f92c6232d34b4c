// Reading a Doc: defaults, the built-in pricing under a given one, and every kind of read
// error with the key and position it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/json.hpp"
#include "lib/record_json.hpp"

namespace corvane {
namespace {

// Reads JSON text and checks both the records that come out and the exact message when reading
// fails. The table of ErrorCase rows drives one parameterized test, in which read_doc must refuse
// the document and name the reason, the key path and the position. The ReadDoc tests cover
// accepted documents: defaults, how a given pricing combines with the built-in one, and the
// nesting limit. The last test goes below the records to json::parse and compares its numbers with
// strtod bit by bit.
struct ErrorCase {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it has
  // to be unique there and made of letters, digits and underscores.
  const char* name;
  // Owns its text, because nested builds a document at run time and a plain pointer into that
  // temporary would dangle.
  std::string doc;
  std::string message;  // the whole reason text
};

// Holds no state; each table row runs as a test of its own, so a failing row doesn't hide the
// others.
class ReadErrors : public testing::TestWithParam<ErrorCase> {};

// The message is compared whole, so a change of wording, path or position breaks the row. The
// ASSERT comes first because there is an error to read only after a failed read.
TEST_P(ReadErrors, NamesKeyAndPosition) {
  auto doc = read_doc(GetParam().doc);
  ASSERT_FALSE(doc.ok());
  EXPECT_EQ(doc.error(), GetParam().message);
}

// Puts depth lists inside each other under the unknown key x, whose value is skipped but still
// counts for nesting. The first bracket stands at column 15, so the 127th, at level 129 with the
// two objects, stands at column 141, as the deep_nesting row expects. A negative depth would turn
// into a huge length in the cast.
std::string nested(int depth) {
  return "{\"draft\":{\"x\":" + std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']') + "}}";
}

// Lines and columns start at 1. A wrong value is reported where it starts, a missing key at the
// start of its object, a duplicate at its second value, and text cut short one column past its
// end. Columns count code points: in the last row the two Chinese characters take two columns,
// which puts the 1 at column 36, where counting their six bytes would give 40. An integer field
// refuses 8e0 although its value is whole.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadErrors,
    testing::Values(
        ErrorCase{"empty_object", "{}", "missing key `draft` in the object at line 1 column 1"},
        ErrorCase{"duplicate_draft", "{\"draft\":{},\n \"draft\":{}}",
                  "duplicate key `draft` at line 2 column 10"},
        ErrorCase{"text_for_number", "{\"draft\":{\"items\":[{\"quantity\":\"2\"}]}}",
                  "invalid type at `draft.items.0.quantity`: expected a number, found a string "
                  "at line 1 column 32"},
        ErrorCase{"material_without_density",
                  "{\"draft\":{},\"pricing\":{\"materials\":[{\"grade\":\"X\",\"price_per_kg\":1}]}}",
                  "missing key `pricing.materials.0.density` in the object at line 1 column 37"},
        ErrorCase{"fractional_validity", "{\"draft\":{},\"pricing\":{\"validity_days\":1.5}}",
                  "invalid value at `pricing.validity_days`: expected a whole number from 0 to "
                  "4294967295, found 1.5 at line 1 column 40"},
        ErrorCase{"negative_validity", "{\"draft\":{},\"pricing\":{\"validity_days\":-1}}",
                  "invalid value at `pricing.validity_days`: expected a whole number from 0 to "
                  "4294967295, found -1 at line 1 column 40"},
        ErrorCase{"validity_beyond_u32",
                  "{\"draft\":{},\"pricing\":{\"validity_days\":4294967296}}",
                  "invalid value at `pricing.validity_days`: expected a whole number from 0 to "
                  "4294967295, found 4294967296 at line 1 column 40"},
        ErrorCase{"exponent_for_integer", "{\"draft\":{},\"pricing\":{\"utc_offset_hours\":8e0}}",
                  "invalid value at `pricing.utc_offset_hours`: expected a whole number from "
                  "-2147483648 to 2147483647, found 8 at line 1 column 43"},
        ErrorCase{"deep_nesting", nested(10000),
                  "nesting deeper than 128 levels at line 1 column 141"},
        ErrorCase{"lone_high_surrogate", "{\"draft\":{\"project\":\"\\ud800\"}}",
                  "lone surrogate in a \\u escape at line 1 column 22"},
        ErrorCase{"lone_low_surrogate", "{\"draft\":{\"project\":\"a\\udc00\"}}",
                  "lone surrogate in a \\u escape at line 1 column 23"},
        ErrorCase{"high_then_other_escape", "{\"draft\":{\"project\":\"\\ud800\\u0041\"}}",
                  "lone surrogate in a \\u escape at line 1 column 22"},
        ErrorCase{"number_out_of_range", "{\"draft\":{\"items\":[{\"quantity\":1e400}]}}",
                  "number out of range at line 1 column 32"},
        ErrorCase{"invalid_utf8", "{\"draft\":{\"project\":\"a\xC3(\"}}",
                  "invalid UTF-8 at line 1 column 23"},
        ErrorCase{"overlong_utf8", "{\"draft\":{\"project\":\"\xC0\xAF\"}}",
                  "invalid UTF-8 at line 1 column 22"},
        ErrorCase{"encoded_surrogate", "{\"draft\":{\"project\":\"\xED\xA0\x80\"}}",
                  "invalid UTF-8 at line 1 column 22"},
        ErrorCase{"unknown_level", "{\"draft\":{\"items\":[{\"sheet_parts\":[{\"bend_level\":\"hard\"}]}]}}",
                  "invalid value at `draft.items.0.sheet_parts.0.bend_level`: expected one of "
                  "simple, normal, complex, found \"hard\" at line 1 column 50"},
        ErrorCase{"stock_sheet_of_three", "{\"draft\":{},\"pricing\":{\"stock_sheet_mm\":[1,2,3]}}",
                  "invalid length at `pricing.stock_sheet_mm`: expected 2 numbers, found 3 at "
                  "line 1 column 41"},
        ErrorCase{"text_in_stock_sheet",
                  "{\"draft\":{},\"pricing\":{\"stock_sheet_mm\":[1,\"2\"]}}",
                  "invalid type at `pricing.stock_sheet_mm.1`: expected a number, found a string "
                  "at line 1 column 44"},
        ErrorCase{"null_for_text", "{\"draft\":{\"project\":null}}",
                  "invalid type at `draft.project`: expected a string, found null at line 1 "
                  "column 21"},
        ErrorCase{"not_an_object", "[]",
                  "invalid type at the document: expected an object, found an array at line 1 "
                  "column 1"},
        ErrorCase{"trailing_text", "{\"draft\":{}} x",
                  "trailing characters after the JSON value at line 1 column 14"},
        ErrorCase{"cut_short", "{\"draft\":{",
                  "unexpected end of input, expected a key at line 1 column 11"},
        ErrorCase{"columns_count_code_points", "{\"draft\":{\"project\":\"报价\",\"summary\":1}}",
                  "invalid type at `draft.summary`: expected a string, found a number at line 1 "
                  "column 36"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ReadDoc, EmptyDraftTakesDefaultsAndBuiltinPricing) {
  auto doc = read_doc("{\"draft\":{}}");
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_TRUE(doc->draft.items.empty());
  EXPECT_EQ(doc->draft.project, "");
  EXPECT_EQ(doc->pricing.number_prefix, "QT");
  // These three counts are the sizes of the built-in tables, so adding or removing a row there
  // means changing them here.
  EXPECT_EQ(doc->pricing.materials.size(), 11u);
  EXPECT_EQ(doc->pricing.processes.size(), 10u);
  EXPECT_EQ(doc->pricing.cutting.size(), 28u);
}

TEST(ReadDoc, GivenPricingKeysReplaceBuiltinOnesWhole) {
  // The merge is one level deep. A key given in pricing replaces the built-in value, a key left
  // out keeps it, and within supplier or terms the fields left out become empty.
  auto doc = read_doc(R"({"draft":{},"pricing":{
      "vat_rate":0.06,
      "processes":[],
      "supplier":{"name":"Acme"},
      "terms":{"payment":"cash"}}})");
  ASSERT_TRUE(doc.ok()) << doc.error();
  const Pricing& p = doc->pricing;
  EXPECT_EQ(p.vat_rate, 0.06);
  EXPECT_EQ(p.number_prefix, "QT");
  EXPECT_EQ(p.validity_days, 30u);
  EXPECT_EQ(p.materials.size(), 11u);
  EXPECT_EQ(p.cutting.size(), 28u);
  EXPECT_TRUE(p.processes.empty()) << "a given list is not merged with the built-in one";
  EXPECT_EQ(p.supplier.name, "Acme");
  EXPECT_EQ(p.supplier.address, "");
  EXPECT_EQ(p.terms.payment, "cash");
  EXPECT_EQ(p.terms.delivery, "") << "a given terms record replaces the built-in one";
}

TEST(ReadDoc, ValuesOfEveryKind) {
  // Unknown keys are skipped at both levels where they occur, nested values included. `ignored`
  // even stands there twice: the duplicate error seen in the table for `draft` does not apply to
  // it.
  auto doc = read_doc(R"({"draft":{"items":[{
      "name":"Box","quantity":2,"price_excl_tax":12.5,"future_key":{"deep":[1,2]},
      "sheet_parts":[{"weight_kg":null,"density":7.9,"bend_level":"complex","bends":4}],
      "processes":[{"process":"折弯","level":"simple","computed":true}]}],
      "project":"\ud83d\ude00 \u00e9\/"},
    "pricing":{"utc_offset_hours":-5,"validity_days":4294967295,"stock_sheet_mm":[1000,2000]},
    "ignored":1,"ignored":2})");
  ASSERT_TRUE(doc.ok()) << doc.error();
  const Item& item = doc->draft.items.at(0);
  EXPECT_EQ(item.quantity, 2);
  EXPECT_EQ(item.price_excl_tax, 12.5);
  const SheetPart& part = item.sheet_parts.at(0);
  // For an optional number null means no value; the null_for_text row shows that a plain text
  // field refuses it.
  EXPECT_FALSE(part.weight_kg.has_value());
  EXPECT_EQ(part.density, 7.9);
  EXPECT_EQ(part.bend_level, Complexity::complex);
  EXPECT_EQ(part.bends, 4);
  EXPECT_EQ(item.processes.at(0).level, Complexity::simple);
  EXPECT_TRUE(item.processes.at(0).computed);
  EXPECT_EQ(doc->draft.project, "\xF0\x9F\x98\x80 \xC3\xA9/");
  EXPECT_EQ(doc->pricing.utc_offset_hours, -5);
  // The largest value the field takes; one more is the validity_beyond_u32 row.
  EXPECT_EQ(doc->pricing.validity_days, 4294967295u);
  EXPECT_EQ(doc->pricing.stock_sheet_mm[1], 2000);
}

TEST(ReadDoc, NestingUpToTheLimitIsAccepted) {
  // The document object and `draft` take two levels; the list adds the rest.
  EXPECT_TRUE(read_doc(nested(126)).ok());
  EXPECT_FALSE(read_doc(nested(127)).ok());
}

// Numbers are read as strtod reads them, whichever way the reader takes: short decimals of
// every form and size, and the long, tiny and huge ones beside them.
TEST(ReadJson, NumbersReadAsStrtodReadsThem) {
  // The fixed seed gives the same tokens in each run. The engine's sequence is set by the C++
  // standard, and taking remainders avoids the distribution classes, whose results may differ
  // between libraries.
  std::mt19937_64 random(5);
  // Picked for edges: the sign of -0, 1e22 as the last power of ten a double holds exactly and
  // 1e23 as the first it doesn't, 9007199254740993 (2^53 + 1) halfway between two doubles, and
  // values near the largest and smallest a double can hold.
  std::vector<std::string> tokens = {"0", "-0", "0.0", "-0.0e5", "1e22", "1e23", "9e-22", "1e-23",
                                     "123456789012345", "1234567890123456", "0.000000000000000001",
                                     "4.35", "0.1e1", "1E+2", "25e-1", "9007199254740993",
                                     "179769313486231570000e288", "0e999999", "5e-324"};
  for (int i = 0; i < 50000; ++i) {
    std::string token = random() % 4 == 0 ? "-" : "";
    const int whole = static_cast<int>(random() % 12), fraction = static_cast<int>(random() % 12);
    token += std::to_string(random() % 10);
    // Stops once the last digit is 0, since JSON allows no digit after a leading zero. A later
    // zero ends the whole part too, so 4 followed by 0 stays 40.
    for (int d = 1; d < whole && token.back() != '0'; ++d) token += std::to_string(random() % 10);
    if (fraction > 0) {
      token += '.';
      for (int d = 0; d < fraction; ++d) token += std::to_string(random() % 10);
    }
    // Exponents run from -30 to 29. The cast comes before the subtraction because the random value
    // is unsigned and would wrap around below zero.
    if (random() % 3 == 0) token += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
    tokens.push_back(token);
  }
  int mismatches = 0;
  for (const std::string& token : tokens) {
    auto read = json::parse(token);
    ASSERT_TRUE(read.ok()) << token;
    const double expected = std::strtod(token.c_str(), nullptr);
    // Compares bytes because == takes -0 and 0 as equal. The counter moves only on a mismatch, and
    // the first ten are printed while the rest are just counted.
    if (std::memcmp(&read->number, &expected, sizeof expected) != 0 && ++mismatches <= 10)
      ADD_FAILURE() << token << " was read as " << read->number;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace corvane
