// The built-in pricing: its contents, its JSON form, and that passing it explicitly is the
// same as passing none.
#include <gtest/gtest.h>

#include "lib/builtin_pricing.hpp"
#include "lib/engine.hpp"
#include "lib/record_json.hpp"

namespace corvane {
namespace {

TEST(BuiltinPricing, CountsAndValues) {
  const Pricing p = builtin_pricing();
  EXPECT_EQ(p.number_prefix, "QT");
  EXPECT_EQ(p.utc_offset_hours, 8);
  EXPECT_EQ(p.validity_days, 30u);
  EXPECT_EQ(p.material_loss, 0.15);
  EXPECT_EQ(p.labor_rate, 50);
  EXPECT_EQ(p.gross_margin, 0.3);
  EXPECT_EQ(p.vat_rate, 0.13);
  EXPECT_EQ(p.stock_sheet_mm, (std::array<double, 2>{1219, 2438}));
  EXPECT_EQ(p.terms.payment, "合同签订后预付 30%，发货前付清余款");
  EXPECT_TRUE(p.terms.lead_time.empty());

  // The sizes are asserted rather than expected, because the checks below index into the table: a
  // shorter one ends the test here instead of reading past its end.
  ASSERT_EQ(p.materials.size(), 11u);
  EXPECT_EQ(p.materials[0].grade, "SUS304");
  EXPECT_EQ(p.materials[0].aliases.size(), 5u);
  EXPECT_EQ(p.materials[6].grade, "Q235");
  EXPECT_EQ(p.materials[6].price_per_kg, 4.8);
  EXPECT_EQ(p.materials[8].category, "镀锌板");
  EXPECT_EQ(p.materials[10].grade, "AL6061");
  EXPECT_EQ(p.materials[10].density, 2.7);

  ASSERT_EQ(p.processes.size(), 10u);
  EXPECT_EQ(p.processes[0].method, Method::cut);
  EXPECT_EQ(p.processes[0].setup_h, 0.1);
  EXPECT_FALSE(p.processes[0].levels);
  EXPECT_EQ(p.processes[1].levels->complex, 3);
  EXPECT_EQ(p.processes[7].levels->normal, 10);
  EXPECT_EQ(p.processes[9].name, "装配调试");
  // No built-in process may carry a rate of its own; the name is printed because the loop alone
  // would not tell which entry failed.
  for (const auto& process : p.processes) EXPECT_FALSE(process.rate) << process.name;

  ASSERT_EQ(p.cutting.size(), 28u);
  EXPECT_EQ(p.cutting[0].category, "不锈钢");
  EXPECT_EQ(p.cutting[2].thickness_mm, 2);
  EXPECT_EQ(p.cutting[2].speed_m_min, 3);
  EXPECT_EQ(p.cutting[27].category, "铝");
  EXPECT_EQ(p.cutting[27].thickness_mm, 6);
  EXPECT_EQ(p.cutting[6].note, "");
  EXPECT_EQ(p.cutting[7].note, "暂按不锈钢，请按本厂激光参数修改");
}

TEST(BuiltinPricing, JsonLeavesOutEmptyKeys) {
  const std::string text = default_pricing_json();
  // A search from the end limited to position 0 can match only at the start, so this is a prefix
  // test: supplier is the first key and nothing stands ahead of it.
  EXPECT_EQ(text.rfind(R"({"supplier":{"name":"",)", 0), 0u) << "no empty business";
  // Method follows name directly here, so an entry without aliases writes no key for them. The
  // next text closes right after setup_h, which shows the same for levels and rate.
  EXPECT_NE(text.find(R"({"name":"拉丝","method":"area","levels":)"), std::string::npos);
  EXPECT_NE(text.find(R"({"name":"激光切割","aliases":["激光下料","镭射切割"],"method":"cut","setup_h":0.1})"),
            std::string::npos);
  // The brace straight after pierce_s shows that an empty note is left out.
  EXPECT_NE(text.find(R"({"category":"不锈钢","thickness_mm":1,"speed_m_min":6,"pierce_s":1})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("stock_sheet_mm":[1219,2438])"), std::string::npos);
  // An empty notes list is still written, as the last key of its object.
  EXPECT_NE(text.find(R"("notes":[]})"), std::string::npos);
}

TEST(BuiltinPricing, ExplicitBuiltinPricesLikeNone) {
  const std::string draft =
      R"({"items":[{"name":"Box","quantity":3,"sheet_parts":[{"name":"side","material":"304",)"
      R"("thickness_mm":1.5,"length_mm":400,"width_mm":300,"qty":2,"bends":4}],)"
      R"("processes":[{"process":"焊接","hours":0.5,"amount":1.2}]}]})";
  // Both inputs hold the same draft text and differ only in the pricing key, so a difference
  // between the answers can come only from the pricing. Whole answers are compared, not chosen
  // figures.
  const std::string without = "{\"draft\":" + draft + "}";
  const std::string with = "{\"draft\":" + draft + ",\"pricing\":" + default_pricing_json() + "}";
  for (const char* locale : {"en", "zh-CN"}) {
    EXPECT_EQ(preview_json(with, "QT-1", "2024-05-06", locale, true),
              preview_json(without, "QT-1", "2024-05-06", locale, true));
  }
}

TEST(BuiltinPricing, EachCallIsANewValue) {
  Pricing first = builtin_pricing();
  // Emptying one caller's materials must leave the next call with the full eleven.
  first.materials.clear();
  EXPECT_EQ(builtin_pricing().materials.size(), 11u);
}

}  // namespace
}  // namespace corvane
