// Rounding of the order's money, the draft given back with rebuilt process lines, and values
// too large for the arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "lib/engine.hpp"
#include "pricing_helpers.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// Only a purchased line of 0.01 a unit, all rates 0: production cost 0.01.
Pricing flat_pricing() {
  Pricing p = builtin_pricing();
  // The rates must be 0 for the 0.01 to reach the production cost unchanged. Packaging at 3 %, for
  // instance, would make it 0.0103 and move the profit off the exact half cent.
  p.purchased_markup = 0;
  p.packaging_rate = 0;
  p.logistics_rate = 0;
  p.gross_margin = 0;
  p.vat_rate = 0;
  return p;
}

// Half a unit gives a profit of 0 − 0.005. Rounding halves upwards would turn that into 0,
// rounding away from zero makes it −0.01, so the expected value tells the two apart.
TEST(PricingRounding, NegativeHalfCentRoundsAwayFromZero) {
  Item item = plain_item();
  item.quantity = 0.5;
  item.purchased = {bought("Clip", 1, 0.01)};
  item.price_excl_tax = 0.004;  // rounds to a price of 0
  const PricedQuote q = price(item, flat_pricing());
  // The streamed message is evaluated only when the assertion fails, that is when errors has a
  // first element to read.
  ASSERT_TRUE(q.errors.empty()) << q.errors[0].agent;
  const Line& line = q.quote.lines.at(0);
  EXPECT_EQ(line.price_excl_tax, 0);
  EXPECT_EQ(line.production_cost, 0.01);
  // Amount 0, cost 0.01 × 0.5: the gross profit is exactly half a cent below zero.
  EXPECT_EQ(q.quote.totals.cost, 0.01);
  EXPECT_EQ(q.quote.totals.gross_profit, -0.01);
}

// One old computed line and two manual ones go in. The manual ones come first in the result, in
// their given order, and new lines for cutting and bending follow.
TEST(PricingRebuild, OldComputedLinesGiveWayToNewOnesAndLinesAreRenumbered) {
  Item item = panel_item([](SheetPart& p) {
    p.qty = 1;
    p.cut_m = 2;
    p.bends = 4;
    p.hand_bend_hours = 0.25;
  });
  // Has the same name as the cutting line the engine makes for this part; if it were kept, the
  // result would hold five lines and not four.
  Process old = process_line("激光切割 · Panel", 9);
  old.computed = true;
  Process weld = process_line("焊接", 7);  // an amount-priced line: its hours are rewritten
  weld.amount = 2;
  Process assembly = process_line("装配调试", 1.5);
  assembly.basis = "by eye";
  item.processes = {old, weld, assembly};

  const PricedQuote q = price(item);
  ASSERT_TRUE(q.errors.empty()) << q.errors[0].agent;
  const Line& line = q.quote.lines.at(0);
  ASSERT_EQ(line.processes.size(), 4u);
  EXPECT_EQ(line.processes[0].name, "焊接");
  EXPECT_EQ(line.processes[0].line, 0u);  // was 1 in the list as given
  EXPECT_EQ(line.processes[1].name, "装配调试");
  EXPECT_EQ(line.processes[1].line, 1u);
  EXPECT_EQ(line.processes[2].name, "激光切割 · Panel");
  EXPECT_EQ(line.processes[2].line, std::nullopt);
  EXPECT_EQ(line.processes[3].name, "折弯 · Panel");
  EXPECT_TRUE(line.processes[3].hand);
  EXPECT_DOUBLE_EQ(line.processes[3].hours, 0.25);
  // 4 bends × 1 min ÷ 60 plus 0.2 h setup over 10 units is about 0.0867 h. The 0.25 h set by hand
  // wins in hours, while the calculated time stays beside it.
  EXPECT_DOUBLE_EQ(line.processes[3].computed_hours, 4 * 1.0 / 60 + 0.2 / 10);

  const auto& rebuilt = q.quote.draft.items[0].processes;
  ASSERT_EQ(rebuilt.size(), 4u);
  EXPECT_EQ(rebuilt[0].process, "焊接");
  EXPECT_DOUBLE_EQ(rebuilt[0].hours, 0.5);  // 2 m × 0.25 h/m
  EXPECT_EQ(rebuilt[0].amount, 2);
  EXPECT_EQ(rebuilt[1].basis, "by eye");
  EXPECT_DOUBLE_EQ(rebuilt[1].hours, 1.5);
  EXPECT_TRUE(rebuilt[2].computed);
  // The text shows two decimals: 2 ÷ 6 ÷ 60 + 0.01 is about 0.0156 h, written as 0.02.
  EXPECT_EQ(rebuilt[2].basis, "2 m ÷ 6 m/min + 0.1 h ÷ 10 = 0.02 h");
  EXPECT_EQ(rebuilt[3].basis, "4 × 1 min + 0.2 h ÷ 10 = 0.09 h · 手填");
  EXPECT_DOUBLE_EQ(rebuilt[3].hours, 0.25);
  EXPECT_EQ(rebuilt[3].level, Complexity::normal);
  // The override came from the part's hand_bend_hours, so the line's own hand_hours stays empty.
  EXPECT_FALSE(rebuilt[3].hand_hours.has_value());

  // Pricing the rebuilt draft again gives the same lines.
  Draft again;
  // The two computed lines go back in with the manual ones. They have to be replaced, not added
  // to: a count of 6 would mean they pile up with each pricing.
  again.items = q.quote.draft.items;
  const PricedQuote second = price(again);
  EXPECT_EQ(second.quote.draft.items[0].processes.size(), 4u);
  EXPECT_EQ(second.quote.lines[0].price_excl_tax, line.price_excl_tax);
}

TEST(PricingRebuild, SetByHandTextFollowsTheLocale) {
  // Built as a Draft because the price helper that takes an Item has no locale parameter.
  Draft d;
  d.items.push_back(panel_item([](SheetPart& p) {
    p.cut_m = 1;
    p.hand_cut_hours = 1;
  }));
  const PricedQuote q = price(d, builtin_pricing(), "en");
  EXPECT_TRUE(q.quote.draft.items[0].processes.at(0).basis.ends_with(" · set by hand"));
}

// Fails on infinity and on NaN. The checks are EXPECT, so one run reports each bad value and not
// just the first. An empty list passes unchecked, so a caller that depends on a list has to check
// its size itself.
void expect_finite(const PricedQuote& q) {
  const auto finite = [](double v) { return std::isfinite(v); };
  for (const Line& l : q.quote.lines) {
    for (double v : {l.material_cost, l.evaluated_hours, l.hours, l.labor_cost, l.overhead_cost,
                     l.purchased_cost, l.outsourced_cost, l.subtotal, l.packaging_cost,
                     l.logistics_cost, l.production_cost, l.gross_profit, l.price_excl_tax,
                     l.price_incl_tax, l.total_excl_tax, l.total_incl_tax, l.uncertain_cost,
                     l.uncertain_share, l.computed_price}) {
      EXPECT_TRUE(finite(v));
    }
    for (const PartCost& p : l.parts) {
      for (double v : {p.unit_weight_kg, p.weight_kg, p.cost}) EXPECT_TRUE(finite(v));
    }
    for (const ProcessCost& p : l.processes) {
      for (double v : {p.hours, p.computed_hours, p.cost}) EXPECT_TRUE(finite(v));
    }
  }
  const Totals& t = q.quote.totals;
  for (double v : {t.cost, t.excl_tax, t.tax, t.incl_tax, t.gross_profit, t.uncertain_share}) {
    EXPECT_TRUE(finite(v));
  }
  for (const StockLine& s : q.quote.purchase.stock) {
    for (double v : {s.thickness_mm, s.net_kg, s.gross_kg, s.cost}) EXPECT_TRUE(finite(v));
  }
  // Goes through pointers so that the two lists are read in place and not copied into the
  // initializer list.
  for (const auto* list : {&q.quote.purchase.parts, &q.quote.purchase.outsourced}) {
    for (const BoughtLine& b : *list) {
      for (double v : {b.qty, b.unit_cost, b.cost}) EXPECT_TRUE(finite(v));
    }
  }
}

// A figure that leaves the range of a double, about 1.8e308, becomes 0 on its own; the line stays
// ok and the figures that still fit keep their values.
TEST(PricingOverflow, HugeQuantityLeavesEveryNumberFiniteOrZero) {
  Item item = panel_item([](SheetPart& p) { p.cut_m = 3; });
  item.quantity = 1e300;
  item.purchased = {bought("Lock", 1e10, 1e10)};
  const PricedQuote q = price(item);
  expect_finite(q);
  const Line& line = q.quote.lines.at(0);
  EXPECT_TRUE(line.ok);
  EXPECT_EQ(line.total_excl_tax, 0);  // a price of about 1e20 × 1e300 overflows
  ASSERT_EQ(q.quote.purchase.stock.size(), 1u);
  // 11.895 kg × 1e300 still fits, so it is kept although the amounts above fell to 0.
  EXPECT_DOUBLE_EQ(q.quote.purchase.stock[0].net_kg, 11.895e300);
  EXPECT_EQ(q.quote.purchase.stock[0].sheets, std::nullopt);  // no count can be that large
  // The quantity alone is already too large: 1e10 a unit × 1e300 units = 1e310.
  EXPECT_EQ(q.quote.purchase.parts.at(0).cost, 0);
}

TEST(PricingOverflow, TheOverflowFixtureStaysFinite) {
  std::ifstream file(std::string(CORVANE_FIXTURES) + "/pricing-overflow.json", std::ios::binary);
  const std::string doc((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto in = parse_inputs(doc, "N", "2024-01-01", "en");
  // A file that can't be opened leaves doc empty, which is not a JSON document, so the test stops
  // here before *in is read.
  ASSERT_TRUE(in) << in.error();
  const PricedQuote q = price_quote(start_quote(*in));
  ASSERT_EQ(q.quote.lines.size(), 2u);
  expect_finite(q);
  EXPECT_EQ(q.quote.purchase.stock.at(0).sheets, std::nullopt);
}

TEST(PricingOverflow, HugeSizesAndRatesStayFinite) {
  Item item = panel_item([](SheetPart& p) {
    // The area alone is 1e300 × 1e300 = 1e600, so the weight overflows before any price is
    // applied; this is why the material cost ends at 0.
    p.length_mm = p.width_mm = 1e300;
    p.cut_m = p.bends = 1e300;
  });
  Pricing pricing = builtin_pricing();
  // Finite in itself, but close enough to the limit that multiplying it by more than about 1.8
  // hours overflows.
  pricing.labor_rate = 1e308;
  const PricedQuote q = price(item, pricing);
  expect_finite(q);
  EXPECT_EQ(q.quote.lines.at(0).material_cost, 0);
}

}  // namespace
}  // namespace corvane
