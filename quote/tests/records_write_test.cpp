// Writing records: declared key order and the omission rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/engine.hpp"
#include "lib/record_json.hpp"

namespace corvane {
namespace {

// Checks the JSON text that to_json produces for the records, above all which keys appear and in
// what order. Small records are compared with their whole text, larger ones are parsed again and
// looked at through keys_of and member, which works because a parsed object keeps its members in
// written order. Some records are built by hand, others come from a fixture through parse_inputs
// and start_quote. The last test closes the circle by reading a draft and writing the same text
// back.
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
  // A copy of plain, so the keys that appear only in the second part of the output are the ones
  // set here.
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

  // Two rules stand side by side. An absent weight_kg or density is written as null, and empty
  // texts and lists are kept, while bends, hand times, amount, level and computed are left out
  // until they hold something other than their default. That is why the first part and the first
  // process are shorter than the second.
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
  // The price was absent from the text above, which ended with confirm; once set, it is added
  // after that.
  EXPECT_EQ(keys_of(to_json(item)).back(), "price_excl_tax");
}

TEST(WriteRecords, LibraryRowsLeaveOutEmptyAndAbsentKeys) {
  Supplier supplier;
  supplier.name = "Acme";
  // business is declared ahead of name but left out while empty, so name comes first until
  // business is filled in.
  EXPECT_EQ(keys_of(to_json(supplier)).front(), "name");
  supplier.business = "sheet metal";
  EXPECT_EQ(keys_of(to_json(supplier)).front(), "business");

  // An empty alias list, absent levels, setup and rate, and an empty note all disappear, leaving
  // two keys.
  EXPECT_EQ(to_json(ProcessStd{"拉丝", {}, Method::area, std::nullopt, std::nullopt, std::nullopt, ""}),
            R"({"name":"拉丝","method":"area"})");
  EXPECT_EQ(to_json(ProcessStd{"折弯", {"折床"}, Method::bend, Levels{0.5, 1, 3}, 0.2, 60, "n"}),
            R"({"name":"折弯","aliases":["折床"],"method":"bend",)"
            R"("levels":{"simple":0.5,"normal":1,"complex":3},"setup_h":0.2,"rate":60,"note":"n"})");
  EXPECT_EQ(to_json(CutRow{"铝", 1, 6, 1, ""}),
            R"({"category":"铝","thickness_mm":1,"speed_m_min":6,"pierce_s":1})");
  // Unlike ProcessStd, Material writes its alias list even when empty; only the empty last text is
  // dropped.
  EXPECT_EQ(to_json(Material{"Q235", {}, 7.85, 4.8, ""}),
            R"({"grade":"Q235","aliases":[],"density":7.85,"price_per_kg":4.8})");
}

TEST(WriteRecords, QuoteWritesEveryKeyInDeclaredOrder) {
  Quote quote;
  // A new Quote has no lines, so one line with one process is added to bring the optional keys
  // checked below into the text.
  quote.lines.emplace_back();
  quote.lines.back().processes.emplace_back();
  const std::string text = to_json(quote);
  EXPECT_EQ(keys_of(text),
            (std::vector<std::string>{"pricing", "number", "date", "valid_until", "locale",
                                      "draft", "terms", "supplier", "rates", "lines", "totals",
                                      "purchase", "warnings", "complete"}));
  // Output records keep their optional keys, written as null.
  EXPECT_NE(text.find(R"("line":null,)"), std::string::npos);
  // The closing brace in the pattern also fixes cut_row as the last key of its record.
  EXPECT_NE(text.find(R"("cut_row":null})"), std::string::npos);
  EXPECT_NE(text.find(R"("risk":"none")"), std::string::npos);
}

// Returns a pointer to the first member with that key, or nullptr if there is none. It points into
// the given object, so the parsed document has to outlive it. The test below compares the result
// with nullptr where a key may be absent and dereferences it where the fixture has the key.
const json::Value* member(const json::Value& object, std::string_view key) {
  for (const auto& [name, value] : object.members)
    if (name == key) return &value;
  return nullptr;
}

TEST(WriteRecords, FixtureQuoteKeepsDeclaredOrderAndOmissions) {
  std::ifstream file(std::string(CORVANE_FIXTURES) + "/cabinet.json", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  auto in = parse_inputs(text.str(), "EX-1", "2024-05-06", "zh-CN");
  ASSERT_TRUE(in) << in.error();
  // start_quote alone runs here, without price_quote, so the checks concern the input records as
  // carried into the quote. The parsed result owns all the values that the references below point
  // into.
  auto written = json::parse(to_json(start_quote(*in)));
  ASSERT_TRUE(written);
  const json::Value& draft = *member(*written, "draft");
  EXPECT_EQ(member(draft, "unknown_key"), nullptr) << "unknown keys are not carried";

  const json::Value& items = *member(draft, "items");
  const json::Value& cabinet = items.items.at(0);
  std::vector<std::string> keys;
  for (const auto& m : cabinet.members) keys.push_back(m.first);
  // The list stops at confirm because this item has no price_excl_tax; the second item, checked
  // next, has one.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "drawing_no", "spec", "material", "finish",
                                            "quantity", "unit", "lead_time", "remarks", "sources",
                                            "sheet_parts", "processes", "purchased", "outsourced",
                                            "confidence", "risks", "confirm"}));
  EXPECT_NE(member(items.items.at(1), "price_excl_tax"), nullptr);

  const json::Value& parts = *member(cabinet, "sheet_parts");
  EXPECT_EQ(member(parts.items.at(0), "bend_level")->text, "complex");
  EXPECT_EQ(member(parts.items.at(1), "bend_level"), nullptr);
  // Absent but still present as a key, in contrast to cut_m on the next line, which is left out
  // altogether.
  EXPECT_EQ(member(parts.items.at(1), "weight_kg")->kind, json::Kind::null);
  EXPECT_EQ(member(parts.items.at(1), "cut_m"), nullptr);
  EXPECT_EQ(member(parts.items.at(1), "hand_bend_hours")->number, 0.4);

  const json::Value& processes = *member(cabinet, "processes");
  EXPECT_EQ(member(processes.items.at(0), "level"), nullptr) << "normal is left out";
  EXPECT_EQ(member(processes.items.at(0), "computed"), nullptr);
  EXPECT_EQ(member(processes.items.at(1), "hand_hours")->number, 0.75);

  const json::Value& pricing = *member(*written, "pricing");
  EXPECT_EQ(member(*member(pricing, "supplier"), "business")->text, "钣金加工");
  EXPECT_EQ(member(member(pricing, "materials")->items.at(1), "category"), nullptr);
  EXPECT_EQ(member(*member(*written, "supplier"), "name")->text, "示例钣金");
  // 15 days after the quote date given above. The built-in validity of 30 days would give
  // 2024-06-05, so the fixture's own value is in use.
  EXPECT_EQ(member(*written, "valid_until")->text, "2024-05-21");
}

TEST(WriteRecords, TextIsEscapedOnlyWhereJsonNeedsIt) {
  EXPECT_EQ(to_json(std::string("a\"b\\c\n\t\x01/é")), R"("a\"b\\c\n\t\u0001/é")");
}

TEST(WriteRecords, ReadThenWriteKeepsTheValues) {
  // Has to be compact, in declared order and free of keys the writer leaves out, because the
  // comparison is on text: a stray space would fail it even with equal values.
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
