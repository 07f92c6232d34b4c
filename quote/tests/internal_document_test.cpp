// The internal cost breakdown over quotations priced by the engine: failed items, risk
// ordering, the rows of parts and lines that were not costed, the parameters and formulas,
// and the formula texts of interactive documents.
#include <gtest/gtest.h>

#include <string>

#include "html_scan.hpp"
#include "lib/engine.hpp"
#include "preview/numbers.hpp"
#include "preview/price_quote.hpp"
#include "render/documents.hpp"
#include "render/explain.hpp"
#include "render/html.hpp"
#include "render/labels.hpp"

namespace corvane::quote {
namespace {

using testing::elements_with;
using testing::Scan;
using testing::scan_html;
using testing::text_of;

// Returns the quotation and leaves the pricing errors behind, so tests of failed items can use it
// too; a test that needs pricing without errors asserts q.complete itself. The check is an EXPECT
// because ASSERT can't be used in a function that returns a value.
Quote priced(const std::string& doc, std::string_view locale = "zh-CN") {
  auto in = parse_inputs(doc, "QT-9", "2024-06-01", locale);
  EXPECT_TRUE(in.ok()) << in.error();
  return price_quote(start_quote(*in)).quote;
}

// Replaces the first occurrence only. When the text is missing, the expectation reports it and
// replace() then throws for the npos position, so a changed template can't go unnoticed.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// Drops everything before the end of the stylesheet, so a search for a class name finds its use in
// the markup and not its rule in the CSS.
std::string body_of(const std::string& html) { return html.substr(html.find("</style>")); }

// One box of one stainless part with a cutting line, and whatever the case adds.
std::string item(const std::string& name, const std::string& extra = "") {
  // The extra text goes between the closed sheet_parts list and the final brace, so it has to
  // begin with its own comma. Both arguments are pasted in as raw JSON text without escaping.
  return R"({"name": ")" + name + R"(", "quantity": 4, "unit": "pcs", "sources": ["a.pdf"],
    "sheet_parts": [{"name": "shell", "material": "SUS304", "thickness_mm": 1.5,
                     "length_mm": 300, "width_mm": 200, "qty": 1, "cut_m": 1}])" +
         extra + "}";
}

// Takes the items already joined by commas, and the pricing as a JSON object; the empty object
// leaves the pricing at its defaults.
std::string doc(const std::string& items, const std::string& pricing = "{}") {
  return R"({"draft": {"items": [)" + items + R"(]}, "pricing": )" + pricing + "}";
}

// Breaks one item in two ways, with a process line of -1 hours and a second part of unknown
// material, and checks that the breakdown still lists both while showing dashes for the figures it
// can't give.
TEST(InternalDocument, FailedItemCardShowsDashesAndItsErrorNote) {
  // The second part has no price and no known material: it is skipped, and the item fails.
  Quote q = priced(doc(replaced(
      item("Box", R"(, "processes": [{"process": "装配调试", "hours": -1}])"), R"("cut_m": 1}])",
      R"("cut_m": 1}, {"name": "lid", "material": "unobtainium", "thickness_mm": 1, "length_mm": 10, "width_mm": 10, "qty": 1}])")));
  ASSERT_FALSE(q.lines[0].ok);
  for (bool interactive : {false, true}) {
    SCOPED_TRACE(interactive);
    std::string html = render_internal(q, interactive);
    std::string body = body_of(html);
    EXPECT_NE(body.find(labels_for("zh-CN")[146]), std::string::npos);
    for (const char* figure :
         {"line.0.material_cost", "line.0.labor_cost", "line.0.production_cost",
          "line.0.price_excl_tax", "line.0.total_incl_tax", "line.0.margin"})
      EXPECT_EQ(text_of(body, "data-d", figure), "—") << figure;
    // Still listed in the cost summary.
    auto scan = scan_html(html);
    EXPECT_EQ(elements_with(scan, "data-row", "draft.items.0").size(), 2u)
        << "summary row and card";
    // The skipped part and the dropped process line keep their rows, with dashes.
    ASSERT_EQ(elements_with(scan, "data-row", "draft.items.0.sheet_parts.1").size(), 1u);
    ASSERT_EQ(elements_with(scan, "data-row", "draft.items.0.processes.0").size(), 1u);
    // Cuts out the row's markup from its data-row attribute to the end of the row, so the dash and
    // the missing figure are looked for in this row alone.
    std::size_t lid = body.find("data-row=\"draft.items.0.sheet_parts.1\"");
    std::string lid_row = body.substr(lid, body.find("</tr>", lid) - lid);
    EXPECT_NE(lid_row.find(">—<"), std::string::npos) << lid_row;
    EXPECT_EQ(lid_row.find("data-d"), std::string::npos)
        << "no figure of a part that was not costed";
    std::size_t line = body.find("data-row=\"draft.items.0.processes.0\"");
    std::string line_row = body.substr(line, body.find("</tr>", line) - line);
    EXPECT_NE(line_row.find(">—<"), std::string::npos) << line_row;
    // No formula on a figure that is not shown.
    EXPECT_EQ(body.find("data-formula=\"材料费"), std::string::npos);
  }
}

TEST(InternalDocument, RisksSection) {
  const Labels& L = labels_for("en");
  {
    Quote q = priced(doc(item("Calm", R"(, "confidence": "high")")), "en");
    ASSERT_EQ(q.lines[0].risk, Level::none);
    std::string body = body_of(render_internal(q, false));
    EXPECT_NE(body.find("<p class=\"pq-summary\">" + html::escape(L[112]) + "</p>"),
              std::string::npos);
    EXPECT_EQ(body.find("pq-risks"), std::string::npos);
  }
  // Medium by confidence (share 0), high by a note, low by a note, high with an estimated
  // part (the larger share), medium by confidence again: high first, larger share first,
  // ties in item order.
  const std::string est =
      R"(, "sheet_parts": [{"name": "shell", "material": "SUS304", "thickness_mm": 1.5, "length_mm": 300, "width_mm": 200, "qty": 1, "assumed": true}])";
  // H2 is written out in full because item() would bring a sheet_parts list of its own next to the
  // estimated one. By position in the list, M1 is 0, H1 is 1, L1 is 2, H2 is 3 and M2 is 4.
  Quote q = priced(
      doc(item("M1", R"(, "confidence": "medium", "confirm": ["x"])") + "," +
          item("H1", R"(, "risks": [{"level": "high", "note": "n"}], "confirm": ["x"])") + "," +
          item("L1", R"(, "risks": [{"level": "low", "note": "n"}])") + "," +
          R"({"name": "H2", "quantity": 4, "sources": ["a"], "confidence": "low", "confirm": ["x"])" +
          est + "}," + item("M2", R"(, "confidence": "medium", "confirm": ["x"])")),
      "en");
  ASSERT_TRUE(q.complete);
  std::string body = body_of(render_internal(q, false));
  std::size_t table = body.find("pq-risks");
  ASSERT_NE(table, std::string::npos);
  std::string risks = body.substr(table, body.find("</table>", table) - table);
  std::vector<std::string> order;
  for (std::size_t at = risks.find("data-row=\""); at != std::string::npos;
       at = risks.find("data-row=\"", at + 1))
    order.push_back(risks.substr(at + 10, risks.find('"', at + 10) - at - 10));
  // The high ones come first, H2 ahead of H1 for its larger estimated share; M1 and M2 tie and
  // keep their order; L1 is last.
  EXPECT_EQ(order, (std::vector<std::string>{"draft.items.3", "draft.items.1", "draft.items.0",
                                             "draft.items.4", "draft.items.2"}));
  EXPECT_NE(risks.find("<tr class=\"pq-row--high\" data-row=\"draft.items.3\""), std::string::npos);
  EXPECT_NE(body.find("5</span> of <span data-d=\"totals.item_count\">5</span> items need "
                      "attention (<span data-d=\"totals.high_risk_count\">2</span> high, "
                      "<span data-d=\"totals.medium_risk_count\">2</span> medium)"),
            std::string::npos);
}

// Levels are matched without regard to case or surrounding blanks. An unknown level gets no class
// and is shown only as escaped text in the dot's title. The raw string needs the j delimiter
// because the hostile level contains a round bracket followed by a quote, which would end a plain
// one.
TEST(InternalDocument, RiskNoteLevelIsOnlyAClassWhenItIsALevel) {
  Quote q = priced(doc(item("Box", R"j(, "risks": [{"level": " HIGH ", "note": "a"},
      {"level": "x\" onmouseover=\"alert(1)", "note": "b"}, {"level": "Low", "note": "c"}], "confirm": ["x"])j")));
  std::string html = render_internal(q, true);
  auto scan = scan_html(html);
  EXPECT_TRUE(scan.errors.empty()) << scan.errors.front();
  std::vector<std::string> classes, titles;
  for (const auto& tag : scan.tags) {
    // A note without a class gives an empty string here, which keeps its place in the list
    // compared below.
    if (tag.value("data-row").rfind("draft.items.0.risks.", 0) == 0)
      classes.push_back(tag.value("class"));
    if (tag.value("class") == "pq-dot") titles.push_back(tag.value("title"));
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"pq-note--high", "", "pq-note--low"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"高", "x&quot; onmouseover=&quot;alert(1)", "低"}));
  EXPECT_EQ(html.find("onmouseover=\""), std::string::npos);
}

// By default there is no minimum: the parameter reads None and the formula leaves the minimum out.
// With 1234.5 set, the amount appears in both, shown as 1,234.50.
TEST(InternalDocument, MinimumUnitPriceInParametersAndFormulas) {
  struct Case {
    const char* pricing;
    const char* locale;
    std::string parameter, formula;
  };
  const Case cases[] = {
      {"{}", "zh-CN", "<span data-f=\"pricing.min_unit_price\">无</span>",
       "<dd>= 生产总成本 ÷ (1 − 毛利率 30%)，四舍五入到分（手动调价的行用手动单价）</dd>"},
      {"{}", "en", "<span data-f=\"pricing.min_unit_price\">None</span>",
       "<dd>= production cost ÷ (1 − gross margin 30%), rounded to the cent (rows priced by hand "
       "keep their price)</dd>"},
      {R"({"min_unit_price": 1234.5})", "en",
       "<span data-f=\"pricing.min_unit_price\">1,234.50</span>",
       "<dd>= production cost ÷ (1 − gross margin 30%), rounded to the cent, and at least the "
       "minimum unit price 1,234.50 (rows priced by hand keep their price)</dd>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pricing);
    std::string body =
        body_of(render_internal(priced(doc(item("Box"), c.pricing), c.locale), false));
    EXPECT_NE(body.find(c.parameter), std::string::npos);
    EXPECT_NE(body.find(c.formula), std::string::npos);
    std::size_t formulas = body.find("<dl class=\"pq-formulas\">");
    ASSERT_NE(formulas, std::string::npos);
    std::string dl = body.substr(formulas, body.find("</dl>", formulas) - formulas);
    std::size_t lines = 0;
    for (std::size_t at = dl.find("<dt>"); at != std::string::npos; at = dl.find("<dt>", at + 1))
      ++lines;
    // Counts the terms, so adding or removing a formula means changing this number.
    EXPECT_EQ(lines, 12u);
    EXPECT_EQ(dl.find('{'), std::string::npos) << "every placeholder filled";
  }
}

// First checks that formula attributes appear only when asked for, then questions the explainer
// directly about single figures. The inputs name the values a figure is worked out from, in the
// order the text uses them.
TEST(InternalDocument, FormulaTextsOnlyInInteractiveDocuments) {
  Quote q = priced(
      doc(item("Box", R"(, "purchased": [{"name": "lock", "qty": 2, "unit_cost": 10}])")), "en");
  ASSERT_TRUE(q.complete);
  EXPECT_EQ(render_internal(q, false).find("data-formula"), std::string::npos);
  EXPECT_EQ(render_client(q, false).find("data-formula"), std::string::npos);
  EXPECT_NE(render_client(q, true).find("data-formula"), std::string::npos);

  const Line& l = q.lines[0];
  Explainer explain = explain_derived(q, labels_for("en"));
  struct Case {
    std::string path, text, inputs;
  };
  // The hours case mixes units: 1 m at 6 m/min is a sixth of a minute, about 0.0028 h, and 0.1 h
  // of set-up over 4 boxes adds 0.025 h, so 0.0278 h shows as 0.03. Line and total amounts go
  // through money_display(), so those texts follow the engine's own figures.
  const Case cases[] = {
      {"line.0.price_incl_tax",
       "Unit price incl. VAT = Unit price excl. VAT " + money_display(l.price_excl_tax) +
           " × (1 + VAT 13%) = " + money_display(l.price_incl_tax),
       "line.0.price_excl_tax pricing.vat_rate"},
      {"line.0.purchased_cost", "Purchased parts = lock 2 × 10.00 × (1 + 8%) = 21.60",
       "draft.items.0.purchased.0.qty draft.items.0.purchased.0.unit_cost "
       "pricing.purchased_markup"},
      {"line.0.processes.0.hours", "Hours = 1 m ÷ 6 m/min + 0.1 h ÷ 4 = 0.03 h",
       "draft.items.0.sheet_parts.0.cut_m pricing.cutting.1.speed_m_min "
       "pricing.processes.0.setup_h "
       "draft.items.0.quantity"},
      {"line.0.total_incl_tax",
       "Amount incl. VAT = Unit price incl. VAT " + money_display(l.price_incl_tax) +
           " × Qty 4 = " + money_display(l.total_incl_tax),
       "line.0.price_incl_tax draft.items.0.quantity"},
      {"totals.tax",
       "VAT = Total incl. VAT " + money_display(q.totals.incl_tax) + " − Total excl. VAT " +
           money_display(q.totals.excl_tax) + " = " + money_display(q.totals.tax),
       "totals.incl_tax totals.excl_tax"},
  };
  for (const auto& c : cases) {
    auto e = explain(c.path);
    ASSERT_TRUE(e.has_value()) << c.path;
    EXPECT_EQ(e->text, c.text) << c.path;
    EXPECT_EQ(e->inputs, c.inputs) << c.path;
  }
  // No formula exists for a plain input, for a line index past the one line there is, or for an
  // index that isn't a number.
  EXPECT_FALSE(explain("quote.number").has_value());
  EXPECT_FALSE(explain("line.7.hours").has_value());
  EXPECT_FALSE(explain("line.x.hours").has_value());
}

TEST(InternalDocument, AFigureShownAgainCarriesItsFormulaOnce) {
  Quote q = priced(doc(item("Box", R"(, "processes": [{"process": "装配调试", "hours": 1}, {"process": "焊接", "hours": 2}])")));
  ASSERT_TRUE(q.complete);
  Scan scan = scan_html(render_internal(q, true));
  ASSERT_TRUE(scan.errors.empty());
  // The summary row, the parts table's foot and the roll-up all show the material cost.
  for (std::string derived : {"line.0.material_cost", "line.0.labor_cost", "totals.incl_tax"}) {
    SCOPED_TRACE(derived);
    auto shown = elements_with(scan, "data-d", derived);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_TRUE(shown[0].has("data-formula"));
    EXPECT_TRUE(shown[0].has("data-inputs"));
    for (std::size_t k = 1; k < shown.size(); ++k) {
      EXPECT_FALSE(shown[k].has("data-formula"));
      EXPECT_FALSE(shown[k].has("data-inputs"));
    }
  }
  // Every process line is costed at the labour rate, which the inputs name once.
  EXPECT_EQ(elements_with(scan, "data-d", "line.0.labor_cost")[0].value("data-inputs"),
            "line.0.processes.0.hours pricing.labor_redundancy pricing.labor_rate "
            "line.0.processes.1.hours line.0.processes.2.hours");
}

TEST(InternalDocument, HandSetHoursAndPriceCarryTheComputedValue) {
  // Sets both values by hand: the price in the item, and 0.5 h of cutting in the part, whose
  // computed hours would be about 0.0278.
  Quote q = priced(doc(replaced(item("Box", R"(, "price_excl_tax": 99.5)"), R"("cut_m": 1})",
                                R"("cut_m": 1, "hand_cut_hours": 0.5})")));
  ASSERT_TRUE(q.complete);
  std::string body = body_of(render_internal(q, true));
  // The computed hours stay in data-computed to three decimals, 0.028, while data-hand marks the
  // figure as set by hand.
  EXPECT_NE(
      body.find(
          "<span class=\"pq-hand\"><span data-f=\"draft.items.0.sheet_parts.0.hand_cut_hours\" "
          "data-d=\"line.0.processes.0.hours\" data-hand data-computed=\"0.028\""),
      std::string::npos);
  // The search stops at the opening quote, so the computed price has to be present but its amount
  // is left open.
  EXPECT_NE(body.find("data-f=\"draft.items.0.price_excl_tax\" data-d=\"line.0.price_excl_tax\" "
                      "data-set=\"draft.items.0.price_excl_tax\" data-hand data-computed=\""),
            std::string::npos);
  EXPECT_NE(body.find("pq-risk pq-manual"), std::string::npos);
}

}  // namespace
}  // namespace corvane::quote
