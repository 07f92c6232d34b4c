// The entry points as far as they reach: reading the inputs, the one-error answer for
// unreadable ones, dates, the issue prefixes and the quote's figures taken from its inputs.
#include <gtest/gtest.h>

#include "lib/engine.hpp"
#include "lib/preview_result.hpp"
#include "lib/record_json.hpp"

namespace corvane {
namespace {

TEST(ParseDate, ReadsAndRefusesLikeTheCalendar) {
  // The second text is either the date written back or the error. Accepted dates come back padded,
  // while a year of more than four digits needs its sign: in 20240-01-01 the fifth digit stands
  // where a dash must be. In 2024-01-011 the day ends after two digits, and the third is trailing
  // input.
  const std::pair<const char*, const char*> cases[] = {
      {"2024-02-29", "2024-02-29"},
      {"2024-1-5", "2024-01-05"},
      {"0024-12-31", "0024-12-31"},
      {"+12345-06-30", "+12345-06-30"},
      {"-1-01-01", "-0001-01-01"},
      {"2024-13-01", "input is out of range"},
      {"2023-02-29", "input is out of range"},
      {"2024-04-31", "input is out of range"},
      {"2024-00-10", "input is out of range"},
      {"+999999-01-01", "input is out of range"},
      {"2024-01", "premature end of input"},
      {"", "premature end of input"},
      {"2024-01-01x", "trailing input"},
      {"2024-01-011", "trailing input"},
      {"20240-01-01", "input contains invalid characters"},
      {" 2024-01-01", "input contains invalid characters"},
      {"2024/01/01", "input contains invalid characters"},
  };
  for (const auto& [text, want] : cases) {
    auto date = parse_date(text);
    EXPECT_EQ(date ? format_date(*date) : date.error(), want) << text;
  }
}

TEST(AddDays, CrossesMonthsYearsAndLeapDays) {
  // 2024 is a leap year: 14 days lead to 29 February and the other 16 to 16 March.
  EXPECT_EQ(format_date(*add_days(*parse_date("2024-02-15"), 30)), "2024-03-16");
  EXPECT_EQ(format_date(*add_days(*parse_date("2023-12-15"), 30)), "2024-01-14");
  // The ten years from 2024 hold 3653 days with their three leap days, so 3650 days end three days
  // short of 2034-01-01.
  EXPECT_EQ(format_date(*add_days(*parse_date("2024-01-01"), 3650)), "2033-12-29");
  // This date can still be read, but the day after it is out of range, and the answer is empty
  // instead of wrapping round.
  EXPECT_FALSE(add_days(*parse_date("+262142-12-31"), 1));
}

// The expected answer holds a single issue, tied to no item or path, with the same English reason
// inside both languages' sentences.
PreviewResult unreadable(const std::string& reason) {
  return PreviewResult{{{"无法读取报价数据（" + reason + "）",
                         "The quotation data can't be read (" + reason + ")", std::nullopt,
                         std::nullopt}},
                       {}, false, std::nullopt, std::nullopt, std::nullopt};
}

TEST(Preview, UnreadableInputsGiveOneError) {
  EXPECT_EQ(preview_json("{}", "N", "2024-01-01", "en", false),
            to_json(unreadable("not a quotation: missing key `draft` in the object at line 1 "
                               "column 1")));
  // An empty draft is readable, so the date is what fails here.
  EXPECT_EQ(preview_json("{\"draft\":{}}", "N", "2024-13-01", "en", true),
            to_json(unreadable("date 2024-13-01: input is out of range")));
  EXPECT_EQ(preview_json("", "N", "2024-01-01", "en", false),
            to_json(unreadable("not a quotation: unexpected end of input, expected a value at "
                               "line 1 column 1")));
}

TEST(Workbook, UnreadableInputsFailWithTheReadingText) {
  auto bytes = workbook("{\"draft\":{}}", "N", "2024-13-01", "en", 0);
  // Asserted first, because error() may be read only when there is no value.
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "date 2024-13-01: input is out of range");
  bytes = workbook("{\"draft\":1}", "N", "2024-01-01", "en", 0);
  ASSERT_FALSE(bytes);
  // Column 10 is the position of the number itself in the text.
  EXPECT_EQ(bytes.error(),
            "not a quotation: invalid type at `draft`: expected an object, found a number at "
            "line 1 column 10");
}

TEST(PreviewIssueText, PrefixesNameOrItemNumber) {
  // The name is blank, so the item's number stands in for it, counted from 1 in the text while the
  // item field stays 0.
  Issue issue{"agent", 0u, "  ", "数量为 0", "quantity is 0", std::string("draft.items.0.quantity")};
  PreviewIssue shown = preview_issue(issue);
  EXPECT_EQ(shown.zh_cn, "第 1 项：数量为 0");
  EXPECT_EQ(shown.en, "Item 1: quantity is 0");
  EXPECT_EQ(shown.item, 0u);
  EXPECT_EQ(shown.path, "draft.items.0.quantity");

  // The ideographic space is trimmed like an ordinary one.
  issue.name = "\u3000Box ";
  shown = preview_issue(issue);
  EXPECT_EQ(shown.zh_cn, "Box：数量为 0");
  EXPECT_EQ(shown.en, "Box: quantity is 0");

  // Without an item there is no prefix, even though the name is still set.
  issue.item.reset();
  shown = preview_issue(issue);
  EXPECT_EQ(shown.zh_cn, "数量为 0");
  EXPECT_EQ(shown.en, "quantity is 0");
}

TEST(StartQuote, TermsInForceAndValidity) {
  auto in = parse_inputs(R"({"draft":{"terms":{"payment":"cash","delivery":"  "}},
                             "pricing":{"validity_days":30,"terms":{"delivery":"ex works",
                             "payment":"30 days","notes":["n1"]}}})",
                         "QT-7", "2024-1-31", "EN");
  ASSERT_TRUE(in) << in.error();
  Quote q = start_quote(*in);
  EXPECT_EQ(q.number, "QT-7");
  EXPECT_EQ(q.date, "2024-01-31");
  // 31 January plus 30 days, across a February of 29, is 1 March.
  EXPECT_EQ(q.valid_until, "2024-03-01");
  EXPECT_EQ(q.locale, "EN");
  EXPECT_EQ(q.terms.payment, "cash");
  EXPECT_EQ(q.terms.delivery, "ex works") << "a blank draft text falls back to the pricing's";
  EXPECT_EQ(q.terms.notes, std::vector<std::string>{"n1"});
  // The pricing given above has neither a tax rate nor materials, so both come from the built-in
  // one.
  EXPECT_EQ(q.rates.vat_rate, 0.13);
  EXPECT_EQ(q.rates.materials.size(), 11u);

  // 3650 days is the longest validity that yields a date; one day more leaves the text empty.
  in->doc.pricing.validity_days = 3651;
  EXPECT_EQ(start_quote(*in).valid_until, "");
  in->doc.pricing.validity_days = 3650;
  EXPECT_EQ(start_quote(*in).valid_until, "2034-01-28");
}

}  // namespace
}  // namespace corvane
