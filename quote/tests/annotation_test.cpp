/*
 * Checks the markup write_value makes of an annotated value, the paths an Availability shows, and
 * the titles of empty slots. The write_value cases form a table in which each row sets the kind of
 * document, interactivity, annotation and text, and gives the exact markup, so the order of
 * attributes counts too. Small builders supply the fuller annotations. The other two tests ask
 * about single paths directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/annotation.hpp"

namespace corvane::quote {
namespace {

// A price with an output path, a set path, a hand mark and a computed value together, so that one
// annotation shows which of them each kind of document keeps.
Annotation hand_price() {
  Annotation a = Annotation::output("line.0.price_excl_tax");
  a.set = "draft.items.0.price_excl_tax";
  a.hand = true;
  a.hand_input = "draft.items.0.price_excl_tax";
  // The internal rows expect this path as data-f, while the client rows expect it gone, even where
  // data-hand stays.
  a.inputs.push_back(a.hand_input);
  // Differs from the 100.00 shown, so the computed figure cannot be mistaken for the displayed
  // one.
  a.computed = "87.50";
  return a;
}

Annotation incl_price(int line) {
  Annotation a = Annotation::output("line." + std::to_string(line) + ".price_incl_tax");
  a.set = "draft.items." + std::to_string(line) + ".price_excl_tax";
  a.incl = true;
  return a;
}

Annotation rate() {
  Annotation a = Annotation::input("pricing.vat_rate");
  a.pct = true;
  return a;
}

// A default annotation stands for plain text, which is expected without a span. The name is
// printed when a row fails.
struct ValueCase {
  const char* name;
  bool client;
  bool interactive;
  Annotation annotation;
  const char* text;
  const char* markup;
};

TEST(WriteValue, TrimsAnnotationsByDocumentAndInteractivity) {
  // The hand price runs through all four combinations of client and interactive. For empty slots,
  // the contact given as a single space shows that blank text counts as empty, and the supplier's
  // phone that an interactive client document alone does not bring a slot.
  const ValueCase cases[] = {
      {"plain text needs no span", true, false, {}, "a<b", "a&lt;b"},
      {"an input", true, false, Annotation::input("draft.project"), "P", R"(<span data-f="draft.project">P</span>)"},
      {"client, static: hand and its input dropped", true, false, hand_price(), "100.00",
       R"(<span data-d="line.0.price_excl_tax">100.00</span>)"},
      {"client, interactive: hand kept with what was computed", true, true, hand_price(), "100.00",
       R"(<span data-d="line.0.price_excl_tax" data-hand data-computed="87.50" data-formula="F" data-inputs="draft.items.0.quantity pricing.vat_rate">100.00</span>)"},
      {"internal, static: unchanged, nothing added", false, false, hand_price(), "100.00",
       R"(<span data-f="draft.items.0.price_excl_tax" data-d="line.0.price_excl_tax" data-set="draft.items.0.price_excl_tax" data-hand>100.00</span>)"},
      {"internal, interactive: everything, in order", false, true, hand_price(), "100.00",
       R"(<span data-f="draft.items.0.price_excl_tax" data-d="line.0.price_excl_tax" data-set="draft.items.0.price_excl_tax" data-hand data-computed="87.50" data-formula="F" data-inputs="draft.items.0.quantity pricing.vat_rate">100.00</span>)"},
      {"client drops set and incl", true, false, incl_price(0), "1.00",
       R"(<span data-d="line.0.price_incl_tax">1.00</span>)"},
      {"a failed line shows a dash", false, false, incl_price(1), "1.00",
       R"(<span data-d="line.1.price_incl_tax" data-set="draft.items.1.price_excl_tax" data-incl>—</span>)"},
      {"risk of a failed line still shows", true, false, Annotation::output("line.1.risk"), "high",
       R"(<span data-d="line.1.risk">high</span>)"},
      {"percentages are bare", true, false, rate(), "13%", R"(<span data-f="pricing.vat_rate" data-pct>13%</span>)"},
      {"empty slot when interactive", true, true, Annotation::input("draft.customer.contact"), " ",
       R"(<span class="pq-empty" data-f="draft.customer.contact" title="联系人"></span>)"},
      {"no empty slot when static", true, false, Annotation::input("draft.customer.contact"), "",
       R"(<span data-f="draft.customer.contact"></span>)"},
      {"no empty slot for supplier fields", true, true, Annotation::input("pricing.supplier.phone"), "",
       R"(<span data-f="pricing.supplier.phone"></span>)"},
      {"unknown fields get the fallback title", true, true, Annotation::input("draft.inquiry_date"), "",
       R"(<span class="pq-empty" data-f="draft.inquiry_date" title="待填写"></span>)"},
      {"values are escaped", true, false, Annotation::input("draft.a\"b"), "\"'&",
       R"(<span data-f="draft.a&quot;b">&quot;&#39;&amp;</span>)"},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so nothing carries over from one case to the next.
    RenderContext context{labels_for("zh-CN"), c.client, c.interactive, {}, {}};
    context.available.line_ok = {true, false};
    // Answers alike for every path under "line." and with nothing for others. The static rows
    // expect no data-formula although an explanation is on offer here, which ties the formula to
    // interactive documents.
    context.explain = [](std::string_view path) -> std::optional<Explanation> {
      if (path.substr(0, 5) != "line.") return std::nullopt;
      return Explanation{"F", "draft.items.0.quantity pricing.vat_rate"};
    };
    html::Builder out;
    write_value(out, context, c.annotation, c.text);
    EXPECT_EQ(out.str(), c.markup) << c.name;
  }
}

TEST(Availability, DashesFailedLinesIncompleteTotalsAndMissingValidity) {
  Availability a;
  a.line_ok = {true, false};
  a.complete = false;
  a.valid_until_empty = true;
  EXPECT_TRUE(a.shows("line.0.price_excl_tax"));
  EXPECT_FALSE(a.shows("line.1.price_excl_tax"));
  EXPECT_FALSE(a.shows("line.1.processes.0.hours"));
  // A failed line hides its calculated figures, but not these two.
  EXPECT_TRUE(a.shows("line.1.manual_price"));
  EXPECT_TRUE(a.shows("line.1.assumed"));
  EXPECT_FALSE(a.shows("line.7.total_incl_tax"));
  EXPECT_FALSE(a.shows("line.x.total_incl_tax"));
  // An incomplete quotation hides the total and its wording, while the item count still shows.
  EXPECT_FALSE(a.shows("totals.incl_tax"));
  EXPECT_FALSE(a.shows("totals.words"));
  EXPECT_TRUE(a.shows("totals.item_count"));
  EXPECT_FALSE(a.shows("quote.valid_until"));
  EXPECT_TRUE(a.shows("quote.number"));
  // Paths outside the lines, totals and validity are unaffected by the failures set above.
  EXPECT_TRUE(a.shows("purchase.stock.0.cost"));
}

TEST(EmptySlotLabel, NamesTheFieldByItsLastName) {
  const Labels& en = labels_for("en");
  EXPECT_EQ(empty_slot_label(en, "draft.customer.company"), "Customer");
  // A trailing index is passed over, so the list's own name, client_notes, decides.
  EXPECT_EQ(empty_slot_label(en, "draft.client_notes.3"), "Notes");
  EXPECT_EQ(empty_slot_label(en, "draft.questions.0"), "To confirm with the customer");
  // A plain "name" says too little, so the list holding the entry decides: items, sheet_parts,
  // purchased and outsourced each give a different label.
  EXPECT_EQ(empty_slot_label(en, "draft.items.2.name"), "Product");
  EXPECT_EQ(empty_slot_label(en, "draft.items.2.sheet_parts.1.name"), "Part");
  EXPECT_EQ(empty_slot_label(en, "draft.items.2.purchased.0.name"), "Purchased parts");
  EXPECT_EQ(empty_slot_label(en, "draft.items.2.outsourced.0.name"), "Outsourced work");
  EXPECT_EQ(empty_slot_label(en, "draft.items.2.lead_time"), "Lead time");
  // An unknown field gets the general label instead of an empty one.
  EXPECT_EQ(empty_slot_label(en, "draft.items.2.whatever"), "To fill in");
}

}  // namespace
}  // namespace corvane::quote
