// The edge cases of checking and pricing, each with the issue it raises and the figure it
// changes. Every case starts from one clean item: a SUS304 panel with a cut length.
#include <gtest/gtest.h>

#include <functional>

#include "pricing_helpers.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// What the test demands of the two issue lists. For nothing, both must be empty. For error, the
// issue must be among the errors and the quote incomplete, while further issues are allowed. For
// warning, the issue must be among the warnings and there must be no error at all.
enum class Raises { nothing, error, warning };

// One row of the table: setup changes the clean draft and the built-in pricing, the quote is
// priced, then the issue at the path and the figures are checked.
struct EdgeCase {
  const char* name;
  std::function<void(Draft&, Pricing&)> setup;
  Raises raises;
  // Not looked at when nothing is raised, so those rows leave it empty.
  const char* path;  // of the issue raised
  // May be null when there is no figure to look at.
  std::function<void(const PricedQuote&)> check;
};

// This draft must raise no issue of its own, or the rows that expect nothing would fail. The cut
// length gives it one computed cutting line, which many rows count on.
Draft clean_draft() {
  Draft d;
  d.items.push_back(panel_item([](SheetPart& p) { p.cut_m = 3.2; }));
  return d;
}

// An item costed only by one purchased line: production cost = unit cost, price = cost ÷ 0.8.
void bought_only(Draft& d, Pricing& p, double unit_cost) {
  // Without sheet parts there is neither material nor a cutting line to add to the cost.
  d.items[0].sheet_parts.clear();
  d.items[0].purchased = {bought("Lock", 1, unit_cost)};
  // The markup and both rates are set to 0 so that the unit cost reaches the production cost
  // unchanged and the expected prices can be worked out by hand.
  p.purchased_markup = 0;
  p.packaging_rate = 0;
  p.logistics_rate = 0;
  p.gross_margin = 0.2;
}

// at() throws when there is no line, so a missing line fails the test instead of reading past the
// end.
const Line& line0(const PricedQuote& q) { return q.quote.lines.at(0); }

// Looks through the errors first, so an error hides a warning at the same path. The result refers
// into the quote, which must outlive it.
const Issue& issue_at(const PricedQuote& q, const std::string& path) {
  for (const auto* list : {&q.errors, &q.warnings}) {
    for (const Issue& i : *list) {
      if (i.path && *i.path == path) return i;
    }
  }
  // Returned after the failure is recorded, so the check can go on reading its fields.
  static const Issue none;
  ADD_FAILURE() << "no issue at " << path;
  return none;
}

void remove_process(Pricing& p, const std::string& name) {
  std::erase_if(p.processes, [&](const ProcessStd& s) { return s.name == name; });
}

// Each setup works on item 0 of the clean draft unless it adds items, hence draft.items.0 in most
// paths. Lines given in the draft come before those computed from the parts, so processes.at(0) is
// the given line when there is one and otherwise the panel's cutting line.
const EdgeCase cases[] = {
    {"no items", [](Draft& d, Pricing&) { d.items.clear(); }, Raises::error, "draft.items",
     [](const PricedQuote& q) {
       // Without items the quote still comes back, marked incomplete, with zero totals and an
       // empty stock list.
       EXPECT_FALSE(q.quote.complete);
       EXPECT_EQ(q.quote.totals.incl_tax, 0);
       EXPECT_TRUE(q.quote.purchase.stock.empty());
     }},
    {"carbon steel 1.6 mm uses the 2 mm row",
     [](Draft& d, Pricing&) {
       d.items[0].sheet_parts[0].material = "Q235";
       // No carbon steel row is 1.6 mm thick, so the next thicker one serves; its index in the
       // cutting table is 9.
       d.items[0].sheet_parts[0].thickness_mm = 1.6;
     },
     Raises::nothing, "", [](const PricedQuote& q) { EXPECT_EQ(line0(q).processes.at(0).cut_row, 9u); }},
    {"carbon steel 6.2 mm has no row",
     [](Draft& d, Pricing&) {
       d.items[0].sheet_parts[0].material = "Q235";
       // Thicker than the last carbon steel row, so there is no speed to compute hours from.
       d.items[0].sheet_parts[0].thickness_mm = 6.2;
     },
     Raises::error, "draft.items.0.sheet_parts.0",
     [](const PricedQuote& q) {
       // No cutting line is made at all, rather than one with zero hours; the error is what tells
       // that the cost lacks something.
       EXPECT_TRUE(line0(q).processes.empty());
       EXPECT_EQ(issue_at(q, "draft.items.0.sheet_parts.0").en,
                 "the cutting table has no speed for 碳钢 6.2 mm (sheet part “Panel”); add one in "
                 "the organization settings, or leave out the cut length and add a cutting line "
                 "with hours");
     }},
    {"welding by length at the complex level",
     [](Draft& d, Pricing&) {
       // Zero hours leave the amount to decide: the hours are worked out from the metres.
       Process p = process_line("焊接", 0);
       p.amount = 2.5;
       // The level picks the rate. At 0.4 h/m, 2.5 m take 1 h.
       p.level = Complexity::complex;
       d.items[0].processes.push_back(p);
     },
     Raises::nothing, "",
     [](const PricedQuote& q) {
       const ProcessCost& weld = line0(q).processes.at(0);
       EXPECT_DOUBLE_EQ(weld.hours, 1);
       EXPECT_EQ(weld.formula, "2.5 m × 0.4 h/m = 1 h");
       EXPECT_DOUBLE_EQ(q.quote.draft.items[0].processes[0].hours, 1);  // written back
     }},
    {"negative welding amount",
     [](Draft& d, Pricing&) {
       Process p = process_line("焊接", 0);
       // The refused line is left out of the costs. The one that remains is the panel's cutting
       // line.
       p.amount = -1;
       d.items[0].processes.push_back(p);
     },
     Raises::error, "draft.items.0.processes.0.amount",
     [](const PricedQuote& q) { EXPECT_EQ(line0(q).processes.size(), 1u); }},
    {"hours-priced line with an amount keeps its hours",
     [](Draft& d, Pricing&) {
       Process p = process_line("装配调试", 2);
       // This process is priced by hours, so the amount has no rate to use. The 2 hours stand and
       // the amount is only warned about.
       p.amount = 3;
       d.items[0].processes.push_back(p);
     },
     Raises::warning, "draft.items.0.processes.0.amount",
     [](const PricedQuote& q) { EXPECT_DOUBLE_EQ(line0(q).processes.at(0).hours, 2); }},
    {"hours-priced line with only an amount is dropped",
     [](Draft& d, Pricing&) {
       // The same process without hours: the ignored amount was all it had, so this is an error,
       // and only the cutting line is left.
       Process p = process_line("装配调试", 0);
       p.amount = 3;
       d.items[0].processes.push_back(p);
     },
     Raises::error, "draft.items.0.processes.0.amount",
     [](const PricedQuote& q) { EXPECT_EQ(line0(q).processes.size(), 1u); }},
    {"minimum unit price",
     [](Draft& d, Pricing& p) {
       bought_only(d, p, 70);  // 70 ÷ 0.8 = 87.5
       // Above the computed 87.5, so the minimum takes effect.
       p.min_unit_price = 100;
     },
     Raises::nothing, "",
     [](const PricedQuote& q) {
       EXPECT_EQ(line0(q).price_excl_tax, 100);
       // The computed price already includes the minimum: it is 100 here, not 87.5.
       EXPECT_EQ(line0(q).computed_price, 100);
       EXPECT_TRUE(line0(q).raised_to_minimum);
     }},
    {"hand price 0", [](Draft& d, Pricing&) { d.items[0].price_excl_tax = 0; }, Raises::error,
     "draft.items.0.price_excl_tax",
     [](const PricedQuote& q) {
       // The line still counts as priced by hand, but a price of 0 is not used: the computed one
       // takes its place.
       EXPECT_TRUE(line0(q).manual_price);
       EXPECT_EQ(line0(q).price_excl_tax, line0(q).computed_price);
     }},
    {"hand price just above the production cost",
     [](Draft& d, Pricing& p) {
       bought_only(d, p, 70);
       // The margin is (70.07 − 70) ÷ 70.07, just under 0.1%, which is shown as 0.1%.
       d.items[0].price_excl_tax = 70.07;
     },
     Raises::warning, "draft.items.0.price_excl_tax",
     [](const PricedQuote& q) {
       EXPECT_EQ(line0(q).price_excl_tax, 70.07);
       const Issue& i = issue_at(q, "draft.items.0.price_excl_tax");
       EXPECT_EQ(i.en, "the unit price set by hand, 70.07, leaves a gross margin of only 0.1%");
       EXPECT_EQ(i.agent, "items[0] \"Box\": manual unit price 70.07 leaves a gross margin of 0.1%");
     }},
    {"hand price below the production cost",
     [](Draft& d, Pricing& p) {
       bought_only(d, p, 1234.5);
       // Below cost the warning names the two amounts instead of a margin, which would be
       // negative.
       d.items[0].price_excl_tax = 1000;
     },
     Raises::warning, "draft.items.0.price_excl_tax",
     [](const PricedQuote& q) {
       EXPECT_EQ(issue_at(q, "draft.items.0.price_excl_tax").zh,
                 "手动设定的单价 1,000.00 低于生产成本 1,234.50");
     }},
    {"gross margin 1", [](Draft&, Pricing& p) { p.gross_margin = 1; }, Raises::error,
     "pricing.gross_margin",
     [](const PricedQuote& q) {
       // The price is cost ÷ (1 − margin), here a division by zero. The line is marked as not ok
       // and adds nothing to the totals.
       EXPECT_FALSE(line0(q).ok);
       EXPECT_EQ(q.quote.totals.excl_tax, 0);
       EXPECT_EQ(line0(q).price_excl_tax, 0);  // infinite, then 0
     }},
    {"validity over ten years", [](Draft&, Pricing& p) { p.validity_days = 3651; }, Raises::error,
     "pricing.validity_days", [](const PricedQuote& q) { EXPECT_TRUE(line0(q).ok); }},
    {"process not in the library is a note after every item's warnings",
     [](Draft& d, Pricing&) {
       d.items[0].processes.push_back(process_line("喷粉", 1));
       Item second = plain_item("Lid");
       // Raises the warning on item 1 that the note on item 0 has to come after.
       second.sources.clear();
       // Gives the second item a cost; an item without costs would be an error, and this row
       // allows none.
       second.purchased = {bought("Hinge", 1, 5)};
       d.items.push_back(second);
     },
     Raises::warning, "draft.items.0.processes.0.process",
     [](const PricedQuote& q) {
       // The order is by severity first, not by item: the note of item 0 stands behind the warning
       // of item 1.
       ASSERT_EQ(q.warnings.size(), 2u);
       EXPECT_EQ(q.warnings[0].path, "draft.items.1.sources");
       EXPECT_EQ(q.warnings[1].path, "draft.items.0.processes.0.process");
       // Notes are listed for the quote but not on the line itself.
       EXPECT_TRUE(line0(q).warnings.empty());
       EXPECT_DOUBLE_EQ(line0(q).processes.at(0).cost, 57.5);  // 1 h × 1.15 × 50
     }},
    {"a part given by weight leaves the sheet count out, even with sizes",
     [](Draft& d, Pricing&) {
       SheetPart by_weight = sus304_blank();
       // The weight takes precedence over the sizes that the blank already has.
       by_weight.weight_kg = 3;
       d.items[0].sheet_parts.push_back(by_weight);
     },
     Raises::nothing, "",
     [](const PricedQuote& q) {
       ASSERT_EQ(q.quote.purchase.stock.size(), 1u);
       // One part without a counted blank makes the sheet count unknown for the whole stock line,
       // instead of too low.
       EXPECT_EQ(q.quote.purchase.stock[0].sheets, std::nullopt);
       // The clean panel gives 11.895 kg per item and the part by weight 6 kg; for ten items that
       // is 178.95 kg.
       EXPECT_DOUBLE_EQ(q.quote.purchase.stock[0].net_kg, (11.895 + 6) * 10);
     }},
    {"two items of one material and thickness share a stock line",
     [](Draft& d, Pricing&) { d.items.push_back(d.items[0]); },
     Raises::nothing, "",
     [](const PricedQuote& q) {
       ASSERT_EQ(q.quote.purchase.stock.size(), 1u);
       // Each of the two items needs 11.895 kg × 10 = 118.95 kg.
       EXPECT_DOUBLE_EQ(q.quote.purchase.stock[0].net_kg, 237.9);
       // Rounded up after the two items are added together, since stock is bought in whole sheets.
       EXPECT_EQ(q.quote.purchase.stock[0].sheets, 8u);  // 7.74 sheets
     }},
    {"path index skips computed lines, the agent index does not",
     [](Draft& d, Pricing&) {
       Process old = process_line("激光切割 · Panel", 0.5);
       // Marks the line as one made from a part by an earlier pricing, not one entered by hand.
       old.computed = true;
       // The faulty line is third in the list, so the agent sees processes[2]. Without the
       // computed line it is second, so the path says processes.1.
       d.items[0].processes = {old, process_line("装配调试", 1), process_line("装配调试", -1)};
     },
     Raises::error, "draft.items.0.processes.1.hours",
     [](const PricedQuote& q) {
       EXPECT_EQ(issue_at(q, "draft.items.0.processes.1.hours").agent,
                 "items[0] \"Box\" processes[2] \"装配调试\": hours must be ≥ 0");
     }},
    {"low confidence without points to confirm",
     [](Draft& d, Pricing&) { d.items[0].confidence = " LOW "; }, Raises::warning,
     "draft.items.0.confirm",
     [](const PricedQuote& q) {
       // The confidence is read without regard to case or outer spaces; low confidence means high
       // risk.
       EXPECT_EQ(line0(q).risk, Level::high);
       // The missing points are reported for the quote but not repeated on the line.
       EXPECT_TRUE(line0(q).warnings.empty());
       EXPECT_EQ(issue_at(q, "draft.items.0.confirm").en,
                 "rated high risk, but no points for the customer to confirm are listed");
       EXPECT_TRUE(line0(q).ok);
     }},
    {"estimated part without points to confirm",
     [](Draft& d, Pricing&) { d.items[0].sheet_parts[0].assumed = true; }, Raises::warning,
     "draft.items.0.confirm",
     [](const PricedQuote& q) {
       // The cutting line made from the part is as estimated as the part.
       const std::vector<std::string> assumed{"Panel", "激光切割 · Panel"};
       // The part comes first, then the line computed from it.
       EXPECT_EQ(line0(q).assumed, assumed);
       // Nothing in this item's cost is certain, so the share is 1, which the text shows as 100%.
       EXPECT_DOUBLE_EQ(line0(q).uncertain_share, 1);
       EXPECT_EQ(issue_at(q, "draft.items.0.confirm").zh,
                 "100% 的成本基于假设（高风险），但没有列出需客户确认的事项");
     }},
    {"no cutting process: warning on the item without a path",
     [](Draft& d, Pricing& p) {
       remove_process(p, "激光切割");
       // Three copies in front make four equal items, with the original last.
       for (int i = 0; i < 3; ++i) d.items.insert(d.items.begin(), d.items[0]);
       // Only item 3 keeps its cut length, so the issue has to carry index 3 and not that of the
       // first item.
       for (int i = 0; i < 3; ++i) d.items[i].sheet_parts[0].cut_m.reset();
     },
     Raises::warning, "draft.items.3",
     [](const PricedQuote& q) {
       const Issue& i = issue_at(q, "draft.items.3");
       EXPECT_EQ(i.item, 3u);
       EXPECT_EQ(i.agent,
                 "items[3] \"Box\" sheet parts give cut_m but the library has no cutting process; "
                 "cutting is not priced");
     }},
    {"an empty process library prices nothing from the parts",
     [](Draft& d, Pricing& p) {
       p.processes.clear();
       // With no library this line is unknown as well, which adds a note beside the warning about
       // cutting.
       d.items[0].processes.push_back(process_line("折弯", 1));
     },
     Raises::warning, "draft.items.0",
     [](const PricedQuote& q) {
       EXPECT_TRUE(has_issue(q.warnings, "draft.items.0.processes.0.process"));
       // The line given by hand is still priced although its process is unknown; the cut length
       // produces no line.
       ASSERT_EQ(line0(q).processes.size(), 1u);
       EXPECT_FALSE(line0(q).processes[0].computed);
     }},
    {"item material names a grade no part uses",
     [](Draft& d, Pricing&) {
       // Both grades are known, so the difference is a real contradiction and not just a vague
       // text.
       d.items[0].material = "SUS304";
       d.items[0].sheet_parts[0].material = "Q235";
     },
     Raises::warning, "draft.items.0.material",
     [](const PricedQuote& q) {
       EXPECT_EQ(issue_at(q, "draft.items.0.material").en,
                 "the material \"SUS304\" matches none of the parts' grades (Q235)");
     }},
    {"a vague item material says nothing",
     [](Draft& d, Pricing&) {
       // 钢 names no grade, so it cannot contradict Q235.
       d.items[0].material = "钢";
       d.items[0].sheet_parts[0].material = "Q235";
     },
     Raises::nothing, "", nullptr},
    {"unknown material",
     [](Draft& d, Pricing&) { d.items[0].sheet_parts[0].material = "铜"; }, Raises::error,
     "draft.items.0.sheet_parts.0.material",
     [](const PricedQuote& q) {
       EXPECT_EQ(issue_at(q, "draft.items.0.sheet_parts.0.material").agent,
                 "items[0] \"Box\" sheet_parts[0] \"Panel\": unknown material \"铜\"; use one of "
                 "SUS304, SUS304L, SUS316L, SUS316, SUS201, SUS430, Q235, SPCC, SGCC, AL5052, "
                 "AL6061 or give price_per_kg and density");
       // A part of unknown material is left out of the line's parts instead of being listed at no
       // cost.
       EXPECT_TRUE(line0(q).parts.empty());
     }},
    {"price list price 0 points at the price list",
     [](Draft&, Pricing& p) { p.materials[0].price_per_kg = 0; }, Raises::error,
     "pricing.materials.0.price_per_kg",
     [](const PricedQuote& q) { EXPECT_EQ(issue_at(q, "pricing.materials.0.price_per_kg").item, 0u); }},
    {"blank larger than the stock sheet",
     [](Draft& d, Pricing&) { d.items[0].sheet_parts[0].length_mm = 2500.5; }, Raises::warning,
     "draft.items.0.sheet_parts.0",
     [](const PricedQuote& q) {
       // Only the length was changed. The 500 mm width would fit, but 2500.5 mm exceeds even the
       // longer side of the sheet, 2438 mm, so turning the blank does not help.
       const Issue& i = issue_at(q, "draft.items.0.sheet_parts.0");
       EXPECT_EQ(i.agent,
                 "items[0] \"Box\" sheet_parts[0] \"Panel\": blank 2500.5 × 500 mm is larger than a "
                 "1219 × 2438 mm stock sheet (needs a wider coil, a split or a weld)");
     }},
    {"unusual thickness",
     [](Draft& d, Pricing&) {
       d.items[0].sheet_parts[0].thickness_mm = 35.0;
       // Stainless rows end at 6 mm, so a cut length at 35 mm would raise an error, and this row
       // allows only warnings.
       d.items[0].sheet_parts[0].cut_m.reset();
       d.items[0].processes.push_back(process_line("装配调试", 1));
     },
     Raises::warning, "draft.items.0.sheet_parts.0.thickness_mm",
     [](const PricedQuote& q) {
       EXPECT_EQ(issue_at(q, "draft.items.0.sheet_parts.0.thickness_mm").agent,
                 "items[0] \"Box\" sheet_parts[0] \"Panel\": thickness 35 mm is unusual for sheet "
                 "metal");
     }},
    {"negative hand cutting hours",
     [](Draft& d, Pricing&) { d.items[0].sheet_parts[0].hand_cut_hours = -1; }, Raises::error,
     "draft.items.0.sheet_parts.0.hand_cut_hours",
     [](const PricedQuote& q) { EXPECT_FALSE(line0(q).processes.at(0).hand); }},
    {"cutting inputs of a part by weight are ignored",
     [](Draft& d, Pricing&) { d.items[0].sheet_parts[0].weight_kg = 4; }, Raises::warning,
     "draft.items.0.sheet_parts.0",
     [](const PricedQuote& q) {
       // The cut length of 3.2 m is still in the draft, but a part by weight makes no cutting line
       // from it.
       EXPECT_TRUE(line0(q).processes.empty());
       EXPECT_EQ(issue_at(q, "draft.items.0.sheet_parts.0").zh,
                 "零件“Panel”按重量计价，切割长度、穿孔和折弯不计入");
     }},
    {"bought line without quantity",
     [](Draft& d, Pricing&) { d.items[0].outsourced = {bought("Paint", 0, 5)}; }, Raises::error,
     "draft.items.0.outsourced.0.qty",
     [](const PricedQuote& q) { EXPECT_EQ(line0(q).outsourced_cost, 0); }},
    {"bought line at no cost",
     [](Draft& d, Pricing&) { d.items[0].purchased = {bought("Screw", 4, 0)}; }, Raises::warning,
     "draft.items.0.purchased.0.unit_cost",
     [](const PricedQuote& q) {
       // A line at no cost still has to be bought, so it stays in the purchase list.
       ASSERT_EQ(q.quote.purchase.parts.size(), 1u);
       // 4 screws per item for ten items.
       EXPECT_EQ(q.quote.purchase.parts[0].qty, 40);
     }},
};

// GoogleTest finds this by argument type and prints the row's name when a test fails; without it
// the output would show the raw bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class PricingEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PricingEdge, RaisesItsIssueAndChangesItsFigure) {
  const EdgeCase& c = GetParam();
  // Draft and pricing are made anew for each row, so a setup can change them freely without
  // affecting other rows.
  Draft draft = clean_draft();
  Pricing pricing = builtin_pricing();
  c.setup(draft, pricing);
  const PricedQuote q = price(draft, pricing);
  switch (c.raises) {
    case Raises::nothing:
      // The streamed text is evaluated only when the check fails, so errors[0] is not read from an
      // empty list.
      EXPECT_TRUE(q.errors.empty()) << q.errors[0].agent;
      EXPECT_TRUE(q.warnings.empty()) << q.warnings[0].agent;
      break;
    case Raises::error:
      EXPECT_TRUE(has_issue(q.errors, c.path)) << c.path;
      // Any error must also keep the quote from being complete.
      EXPECT_FALSE(q.quote.complete);
      break;
    case Raises::warning:
      EXPECT_TRUE(has_issue(q.warnings, c.path)) << c.path;
      // A warning must not come with an error: rows that expect one have to avoid side effects
      // such as a missing cutting speed.
      EXPECT_TRUE(q.errors.empty()) << q.errors[0].agent;
      break;
  }
  // The quote carries its own list of warnings, notes included, and it must be as long as the one
  // returned beside it.
  EXPECT_EQ(q.quote.warnings.size(), q.warnings.size());
  if (c.check) c.check(q);
}

INSTANTIATE_TEST_SUITE_P(Cases, PricingEdge, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                           // GoogleTest does not accept spaces or punctuation in test names, so
                           // these become underscores: "gross margin 1" turns into gross_margin_1.
                           // Names must still differ from each other after that.
                           std::string name;
                           for (char ch : std::string(info.param.name)) {
                             // isalnum is undefined for negative values, which a plain char can
                             // have outside ASCII, hence the cast.
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace corvane
