// Writing records: declared key order and the omission rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/record_json.hpp"

namespace corvane {
namespace {

std::vector<std::string> keys_of(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.ok());
  std::vector<std::string> keys;
  for (const auto& member : value->members) keys.push_back(member.first);
  return keys;
}

TEST(WriteRecords, ItemFollowsOmissionRules) {
  Item item;
  item.name = "Box";
  item.quantity = 2;
  SheetPart plain;
  plain.name = "side";
  plain.thickness_mm = 1.5;
  plain.price_per_kg = 18;
  SheetPart bent = plain;
  bent.bend_level = Complexity::complex;
  bent.bends = 4;
  bent.hand_cut_hours = 0.25;
  item.sheet_parts = {plain, bent};
  Process manual;
  manual.process = "焊接";
  manual.hours = 0.5;
  Process made = manual;
  made.computed = true;
  made.level = Complexity::simple;
  made.amount = 1.2;
  item.processes = {manual, made};

  EXPECT_EQ(to_json(item),
            R"({"name":"Box","drawing_no":"","spec":"","material":"","finish":"","quantity":2,)"
            R"("unit":"","lead_time":"","remarks":"","sources":[],"sheet_parts":[)"
            R"({"name":"side","material":"","thickness_mm":1.5,"length_mm":0,"width_mm":0,"qty":0,)"
            R"("weight_kg":null,"price_per_kg":18,"density":null,"basis":"","assumed":false},)"
            R"({"name":"side","material":"","thickness_mm":1.5,"length_mm":0,"width_mm":0,"qty":0,)"
            R"("weight_kg":null,"price_per_kg":18,"density":null,"basis":"","assumed":false,)"
            R"("bends":4,"bend_level":"complex","hand_cut_hours":0.25}],)"
            R"("processes":[{"process":"焊接","hours":0.5,"basis":"","assumed":false},)"
            R"({"process":"焊接","hours":0.5,"basis":"","assumed":false,"amount":1.2,)"
            R"("level":"simple","computed":true}],)"
            R"("purchased":[],"outsourced":[],"confidence":"","risks":[],"confirm":[]})");

  item.price_excl_tax = 99.5;
  EXPECT_EQ(keys_of(to_json(item)).back(), "price_excl_tax");
}

TEST(WriteRecords, LibraryRowsLeaveOutEmptyAndAbsentKeys) {
  Supplier supplier;
  supplier.name = "Acme";
  EXPECT_EQ(keys_of(to_json(supplier)).front(), "name");
  supplier.business = "sheet metal";
  EXPECT_EQ(keys_of(to_json(supplier)).front(), "business");

  EXPECT_EQ(to_json(ProcessStd{"拉丝", {}, Method::area, std::nullopt, std::nullopt, std::nullopt, ""}),
            R"({"name":"拉丝","method":"area"})");
  EXPECT_EQ(to_json(ProcessStd{"折弯", {"折床"}, Method::bend, Levels{0.5, 1, 3}, 0.2, 60, "n"}),
            R"({"name":"折弯","aliases":["折床"],"method":"bend",)"
            R"("levels":{"simple":0.5,"normal":1,"complex":3},"setup_h":0.2,"rate":60,"note":"n"})");
  EXPECT_EQ(to_json(CutRow{"铝", 1, 6, 1, ""}),
            R"({"category":"铝","thickness_mm":1,"speed_m_min":6,"pierce_s":1})");
  EXPECT_EQ(to_json(Material{"Q235", {}, 7.85, 4.8, ""}),
            R"({"grade":"Q235","aliases":[],"density":7.85,"price_per_kg":4.8})");
}

TEST(WriteRecords, QuoteWritesEveryKeyInDeclaredOrder) {
  Quote quote;
  quote.lines.emplace_back();
  quote.lines.back().processes.emplace_back();
  const std::string text = to_json(quote);
  EXPECT_EQ(keys_of(text),
            (std::vector<std::string>{"pricing", "number", "date", "valid_until", "locale",
                                      "draft", "terms", "supplier", "rates", "lines", "totals",
                                      "purchase", "warnings", "complete"}));
  // Output records keep their optional keys, written as null.
  EXPECT_NE(text.find(R"("line":null,)"), std::string::npos);
  EXPECT_NE(text.find(R"("cut_row":null})"), std::string::npos);
  EXPECT_NE(text.find(R"("risk":"none")"), std::string::npos);
}

TEST(WriteRecords, TextIsEscapedOnlyWhereJsonNeedsIt) {
  EXPECT_EQ(to_json(std::string("a\"b\\c\n\t\x01/é")), R"("a\"b\\c\n\t\u0001/é")");
}

TEST(WriteRecords, ReadThenWriteKeepsTheValues) {
  const std::string draft =
      R"({"customer":{"company":"C","contact":"","phone":"","email":"","address":""},)"
      R"("project":"P","inquiry_ref":"","inquiry_date":"","summary":"","requirements":[],)"
      R"("items":[],"assumptions":["a"],"questions":[],"client_notes":[],)"
      R"("terms":{"lead_time":"","delivery":"","payment":"","invoice":"","packaging":"",)"
      R"("warranty":"","notes":[]},"sources":[{"file":"f.dxf","content":"c"}]})";
  auto doc = read_doc("{\"draft\":" + draft + "}");
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(to_json(doc->draft), draft);
}

}  // namespace
}  // namespace corvane
