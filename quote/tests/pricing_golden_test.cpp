// One item priced by hand with the built-in pricing, figure by figure.
#include <gtest/gtest.h>

#include "pricing_helpers.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// Prices one item of ten units, each with two SUS304 panels, and compares the result with figures
// worked out by hand. Both tests price the item that golden_item builds, which adds 3.2 m of
// cutting and 4 pierces to the helper panel, so a change to that builder can break either. The
// first test follows the money upwards, from material and cutting through overhead, packaging,
// logistics and margin to the order totals and the sheets to buy. The second checks that the
// numbers in the cutting formula carry the paths of the inputs they came from.
Item golden_item() {
  return panel_item([](SheetPart& p) {
    p.cut_m = 3.2;
    p.pierces = 4;
  });
}

TEST(PricingGolden, OneSus304PanelWithCutting) {
  const PricedQuote priced = price(golden_item());
  ASSERT_TRUE(priced.errors.empty());
  EXPECT_TRUE(priced.warnings.empty());
  EXPECT_TRUE(priced.quote.complete);
  const Line& line = priced.quote.lines.at(0);
  EXPECT_TRUE(line.ok);

  // Material: 7.93 g/cm³ × 1.5 × 1000 × 500 mm = 5.9475 kg a piece, two pieces, 15 % loss.
  const PartCost& p = line.parts.at(0);
  EXPECT_EQ(p.material, "SUS304");
  EXPECT_DOUBLE_EQ(p.unit_weight_kg, 5.9475);
  EXPECT_DOUBLE_EQ(p.weight_kg, 11.895);
  EXPECT_DOUBLE_EQ(p.price_per_kg, 18);
  EXPECT_DOUBLE_EQ(p.cost, 246.2265);  // 18 × 11.895 × 1.15
  EXPECT_DOUBLE_EQ(line.material_cost, 246.2265);

  // Cutting: stainless 1.5 mm row (6 m/min, 1 s a pierce), × 2 pieces, 0.1 h setup over 10.
  const ProcessCost& cut = line.processes.at(0);
  EXPECT_EQ(cut.name, "激光切割 · Panel");
  EXPECT_TRUE(cut.computed);
  EXPECT_EQ(cut.part, 0u);
  EXPECT_EQ(cut.std, 0u);
  EXPECT_EQ(cut.cut_row, 1u);
  // The item was given no process lines, so this engine-made one has no index in the given list to
  // point back to.
  EXPECT_EQ(cut.line, std::nullopt);
  EXPECT_DOUBLE_EQ(cut.computed_hours, 0.03);  // (3.2/6/60 + 4/3600) × 2 + 0.1/10
  EXPECT_DOUBLE_EQ(cut.hours, 0.03);
  EXPECT_FALSE(cut.hand);
  EXPECT_DOUBLE_EQ(cut.rate, 50);
  EXPECT_DOUBLE_EQ(cut.cost, 1.725);  // 0.03 × 1.15 × 50
  EXPECT_EQ(cut.formula, "(3.2 m ÷ 6 m/min + 4 × 1 s) × 2 + 0.1 h ÷ 10 = 0.03 h");

  EXPECT_DOUBLE_EQ(line.evaluated_hours, 0.03);
  // The 15 % loss enters here and not in evaluated_hours: 0.03 × 1.15 = 0.0345 h, which at 50 an
  // hour gives the labour cost below.
  EXPECT_DOUBLE_EQ(line.hours, 0.0345);
  EXPECT_DOUBLE_EQ(line.labor_cost, 1.725);
  EXPECT_DOUBLE_EQ(line.overhead_cost, 0.345);  // 20 % of labour
  // 246.2265 + 1.725 + 0.345. Packaging and logistics are both shares of this sum, so neither
  // compounds on the other.
  EXPECT_DOUBLE_EQ(line.subtotal, 248.2965);
  EXPECT_DOUBLE_EQ(line.packaging_cost, 7.448895);  // 3 %
  EXPECT_DOUBLE_EQ(line.logistics_cost, 9.93186);   // 4 %
  EXPECT_DOUBLE_EQ(line.production_cost, 265.677255);
  // 265.677255 ÷ 0.7 = 379.5389… → 379.54; × 1.13 = 428.8802 → 428.88.
  EXPECT_EQ(line.computed_price, 379.54);
  EXPECT_EQ(line.price_excl_tax, 379.54);
  EXPECT_EQ(line.price_incl_tax, 428.88);
  // The unit's profit keeps the unrounded production cost, about 113.8627; the order totals
  // further down are in whole cents.
  EXPECT_DOUBLE_EQ(line.gross_profit, 379.54 - 265.677255);
  // Multiplies the rounded unit price by 10. The unrounded 379.5389… would give 3795.39, which
  // disagrees with the unit price shown.
  EXPECT_EQ(line.total_excl_tax, 3795.4);
  EXPECT_EQ(line.total_incl_tax, 4288.8);
  EXPECT_EQ(line.uncertain_share, 0);
  EXPECT_EQ(line.risk, Level::none);
  EXPECT_FALSE(line.manual_price);
  EXPECT_FALSE(line.raised_to_minimum);

  const Totals& t = priced.quote.totals;
  EXPECT_EQ(t.cost, 2656.77);  // 265.677255 × 10
  EXPECT_EQ(t.excl_tax, 3795.4);
  EXPECT_EQ(t.tax, 493.4);
  EXPECT_EQ(t.incl_tax, 4288.8);
  EXPECT_EQ(t.gross_profit, 1138.63);  // 3795.4 − 2656.77255
  EXPECT_EQ(t.uncertain_share, 0);

  // Stock: 20 pieces of 1000 × 500 mm with 15 % loss on 1219 × 2438 mm sheets: 3.87 → 4.
  ASSERT_EQ(priced.quote.purchase.stock.size(), 1u);
  const StockLine& s = priced.quote.purchase.stock[0];
  EXPECT_EQ(s.material, "SUS304");
  EXPECT_DOUBLE_EQ(s.thickness_mm, 1.5);
  // 11.895 kg a unit × 10 units; the 15 % loss then gives gross_kg, and 18 a kg gives the cost.
  EXPECT_DOUBLE_EQ(s.net_kg, 118.95);
  EXPECT_DOUBLE_EQ(s.gross_kg, 136.7925);
  EXPECT_DOUBLE_EQ(s.cost, 2462.265);
  EXPECT_EQ(s.sheets, 4u);

  // The draft comes back with the engine-made line.
  const auto& lines = priced.quote.draft.items[0].processes;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].process, "激光切割 · Panel");
  EXPECT_TRUE(lines[0].computed);
  EXPECT_DOUBLE_EQ(lines[0].hours, 0.03);
  EXPECT_EQ(lines[0].basis, cut.formula);
}

TEST(PricingGolden, FormulaSegmentsPointAtTheirInputs) {
  const PricedQuote priced = price(golden_item());
  const auto& segments = priced.quote.lines.at(0).processes.at(0).formula_segments;
  std::vector<std::string> paths;
  for (const auto& s : segments) {
    // Segments without a path are passed over; the 0.03 h result, for one, is calculated and has
    // no entry in the expected list.
    if (s.path) paths.push_back(s.text + "@" + *s.path);
  }
  // Listed in the order the formula reads. Index 1 in pricing.cutting is the cut_row of the test
  // above, and index 0 in pricing.processes is its std.
  const std::vector<std::string> expected{
      "3.2@draft.items.0.sheet_parts.0.cut_m",  "6@pricing.cutting.1.speed_m_min",
      "4@draft.items.0.sheet_parts.0.pierces",  "1@pricing.cutting.1.pierce_s",
      "2@draft.items.0.sheet_parts.0.qty",      "0.1@pricing.processes.0.setup_h",
      "10@draft.items.0.quantity"};
  EXPECT_EQ(paths, expected);
}

}  // namespace
}  // namespace corvane
