// The entry points as the web side calls them, over whole documents.
#include <gtest/gtest.h>

#include <string>

#include "lib/engine.hpp"
#include "preview/price_quote.hpp"
#include "preview_test_support.hpp"

namespace corvane {
namespace {

using testing::member;
using testing::parse_answer;

// The %Q% stands bare where a JSON value belongs, so this isn't valid JSON until one_item() has
// filled it.
constexpr const char* kOneItem =
    R"({"draft":{"items":[{"name":"Box","quantity":%Q%,"sources":["a.pdf"],
        "sheet_parts":[{"name":"shell","material":"SUS304","thickness_mm":1.5,
                        "length_mm":1000,"width_mm":500,"qty":2}],
        "processes":[{"process":"装配调试","hours":1}]}]}})";

// Takes the quantity as JSON text and pastes it in unquoted: "0" gives "quantity":0, a number and
// not a string.
std::string one_item(std::string quantity) {
  std::string doc = kOneItem;
  doc.replace(doc.find("%Q%"), 3, quantity);
  return doc;
}

struct PreviewCase {
  const char* name;
  std::string doc;
  const char* date;
  const char* locale;
  const char* first_error_en;  // prefix; "" for no error
  bool priced;                 // documents and quote present
  const char* lang;            // the documents' language
};

TEST(Preview, EdgeCases) {
  // The first two cases fail before pricing and yield no documents at all; the last has a pricing
  // error, which is reported while the quotation is still priced and rendered.
  const PreviewCase cases[] = {
      {"no draft", "{}", "2024-01-01", "en",
       "The quotation data can't be read (not a quotation: ", false, ""},
      {"month 13", one_item("1"), "2024-13-01", "en",
       "The quotation data can't be read (date 2024-13-01: input is out of range)", false, ""},
      {"EN is not English", one_item("1"), "2024-01-01", "EN", "", true, "zh-CN"},
      {"en is English", one_item("1"), "2024-01-01", "en", "", true, "en"},
      {"errors still price and render", one_item("0"), "2024-01-01", "en",
       "Box: the quantity must be more than 0", true, "en"},
  };
  for (const auto& c : cases) {
    auto answer = parse_answer(preview_json(c.doc, "QT-1", c.date, c.locale, true));
    const auto& errors = member(answer, "errors").items;
    if (*c.first_error_en) {
      ASSERT_FALSE(errors.empty()) << c.name;
      // Searching backwards from position 0 can only match at the very start, so a result of 0
      // means the text begins with the prefix.
      EXPECT_EQ(member(errors[0], "en").text.rfind(c.first_error_en, 0), 0u)
          << c.name << ": " << member(errors[0], "en").text;
    } else {
      EXPECT_TRUE(errors.empty()) << c.name << ": " << member(errors[0], "en").text;
    }
    EXPECT_EQ(member(answer, "complete").boolean, errors.empty()) << c.name;
    const auto& client = member(answer, "client_html");
    const auto& quote = member(answer, "quote");
    EXPECT_EQ(client.kind, c.priced ? json::Kind::string : json::Kind::null) << c.name;
    EXPECT_EQ(member(answer, "internal_html").kind, client.kind) << c.name;
    EXPECT_EQ(quote.kind, c.priced ? json::Kind::object : json::Kind::null) << c.name;
    if (c.priced) {
      // The page language and the quote's locale are checked apart: for "EN" the page is zh-CN
      // while the locale comes back as "EN", unchanged.
      EXPECT_NE(client.text.find("<html lang=\"" + std::string(c.lang) + "\">"), std::string::npos)
          << c.name;
      EXPECT_EQ(member(quote, "locale").text, c.locale) << c.name;
    }
  }
}

TEST(Preview, IssuesArePrefixedWithTheItem) {
  const char* doc = R"({"draft":{"items":[{"name":"   ","quantity":0},{"name":"Box","quantity":0}]}})";
  auto answer = parse_answer(preview_json(doc, "N", "2024-01-01", "zh-CN", false));
  // Without these flags the test would pass on an empty error list, or on one that names only one
  // of the items.
  bool first = false, second = false;
  for (const auto& e : member(answer, "errors").items) {
    const std::string& zh = member(e, "zh-CN").text;
    const std::string& en = member(e, "en").text;
    // The index counts from 0 and the text from 1. A name of blanks counts as no name, so item 0
    // is called "Item 1", while the other goes by its name.
    if (member(e, "item").integer == 0) {
      first = true;
      EXPECT_EQ(zh.rfind("第 1 项：", 0), 0u) << zh;
      EXPECT_EQ(en.rfind("Item 1: ", 0), 0u) << en;
    } else {
      second = true;
      EXPECT_EQ(zh.rfind("Box：", 0), 0u) << zh;
      EXPECT_EQ(en.rfind("Box: ", 0), 0u) << en;
    }
  }
  EXPECT_TRUE(first && second);
}

TEST(Workbook, RefusesAQuotationWithErrorsWithTheAgentTexts) {
  // The workbook call hands back the bare reason, where the preview wraps the same text in a
  // sentence of its own.
  auto bytes = workbook(one_item("1"), "N", "2024-13-01", "en", 0);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "date 2024-13-01: input is out of range");

  // Prices the same inputs directly to learn the expected agent texts; two errors a and b would
  // join as "a; b".
  std::string doc = one_item("0");
  auto in = parse_inputs(doc, "N", "2024-01-01", "en");
  ASSERT_TRUE(in);
  auto priced = price_quote(start_quote(*in));
  ASSERT_GE(priced.errors.size(), 1u);
  std::string joined;
  for (const auto& e : priced.errors) joined += (joined.empty() ? "" : "; ") + e.agent;

  bytes = workbook(doc, "N", "2024-01-01", "en", 0);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), joined);
  // A fixed text as well, since the comparison above takes both sides from the engine.
  EXPECT_NE(bytes.error().find("items[0] \"Box\": quantity must be > 0"), std::string::npos);
}

TEST(DefaultPricing, IsTheBuiltInPricing) {
  auto pricing = parse_answer(default_pricing_json());
  EXPECT_EQ(member(pricing, "number_prefix").text, "QT");
  EXPECT_EQ(member(pricing, "validity_days").integer, 30);
}

}  // namespace
}  // namespace corvane
