/*
 * Renders a hand-filled quotation as a client page and searches the resulting HTML for the
 * figures, texts, marks and attributes it must or must not hold. Most tests start from
 * two_item_quote, change a few fields and render again, either static or interactive, so that each
 * difference in the page follows from the fields just changed. Figures are looked up by their
 * data-d path, other parts by literal markup, which makes the exact wording and attribute order
 * part of what is checked. No pricing is run, so a test that changes a field must also keep the
 * fields depending on it in step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "html_scan.hpp"
#include "render/documents.hpp"
#include "render/page.hpp"
#include "render/stylesheet.hpp"

namespace corvane::quote {
namespace {

using testing::elements_with;
using testing::scan_html;
using testing::text_of;

// The document after its stylesheet, which names every class.
std::string body_of(const std::string& html) { return html.substr(html.find("</style>")); }

// Two items: the first priced, the second failed with a price set by hand.
Quote two_item_quote() {
  // The quote is filled in directly, the way pricing would leave it, so lines and draft.items must
  // be kept at the same length and in the same order.
  Quote q;
  q.number = "QT-20250301-001";
  q.date = "2025-03-01";
  q.valid_until = "2025-03-31";
  q.locale = "zh-CN";
  q.pricing.vat_rate = 0.13;
  q.pricing.validity_days = 30;
  q.supplier.name = "苏州精工钣金";
  q.supplier.name_en = "Suzhou Precision Sheet Metal";
  q.pricing.supplier = q.supplier;
  q.draft.customer.company = "客户公司";
  Item box;
  box.name = "Box";
  box.quantity = 10;
  box.unit = "件";
  box.confirm = {"材质", "表面处理"};
  Item lid;
  lid.name = "Lid";
  lid.quantity = 0;
  lid.price_excl_tax = 42.5;
  q.draft.items = {box, lid};
  Line ok;
  ok.ok = true;
  // The figures agree with each other: 100 with 13% tax is 113, and ten boxes come to 1130.
  ok.price_excl_tax = 100;
  ok.price_incl_tax = 113;
  ok.total_incl_tax = 1130;
  ok.computed_price = 100;
  Line failed;
  // The failed line still holds a price with tax (42.5 × 1.13 = 48.025, rounded to 48.03) and a
  // computed price. A page that printed them without looking at ok would therefore be caught.
  failed.ok = false;
  failed.manual_price = true;
  failed.price_excl_tax = 42.5;
  failed.price_incl_tax = 48.03;
  failed.computed_price = 20;
  q.lines = {ok, failed};
  // The totals cover the box alone, 1000 + 130 = 1130, and are filled in although complete is
  // false, so that dashes on the page can only come from that flag.
  q.totals.excl_tax = 1000;
  q.totals.tax = 130;
  q.totals.incl_tax = 1130;
  q.complete = false;
  q.terms.lead_time = "30 天";
  return q;
}

TEST(ClientDocument, FailedItemShowsDashesExceptTheHandSetPrice) {
  Quote q = two_item_quote();
  std::string html = render_client(q, false);
  EXPECT_EQ(text_of(html, "data-d", "line.0.price_excl_tax"), "100.00");
  EXPECT_EQ(text_of(html, "data-d", "line.0.total_incl_tax"), "1,130.00");
  EXPECT_EQ(text_of(html, "data-d", "line.1.price_excl_tax"), "42.50");
  EXPECT_EQ(text_of(html, "data-d", "line.1.price_incl_tax"), "—");
  EXPECT_EQ(text_of(html, "data-d", "line.1.total_incl_tax"), "—");
  for (const char* total : {"totals.excl_tax", "totals.tax", "totals.incl_tax", "totals.words"})
    EXPECT_EQ(text_of(html, "data-d", total), "—") << total;

  // No figure changes here, only the two flags: what showed as dashes above must now appear from
  // the values already in the quote.
  q.complete = true;
  q.lines[1].ok = true;
  html = render_client(q, false);
  EXPECT_EQ(text_of(html, "data-d", "totals.words"), "壹仟壹佰叁拾元整");
  EXPECT_EQ(text_of(html, "data-d", "line.1.price_incl_tax"), "48.03");
  // The computed price behind a hand-set one is an attribute of the interactive page only, hence
  // the second rendering. It reads 20.00 now that the line is ok.
  auto hand = elements_with(scan_html(render_client(q, true)), "data-d", "line.1.price_excl_tax");
  ASSERT_EQ(hand.size(), 1u);
  EXPECT_EQ(hand[0].value("data-computed"), "20.00");
}

TEST(ClientDocument, StaticDocumentCarriesNoEditorAnnotations) {
  Quote q = two_item_quote();
  std::string html = body_of(render_client(q, false));
  for (const char* mark : {"pq-empty", "data-formula", "data-inputs", "data-set", "data-hand",
                           "data-incl", "data-computed", "data-list=\"draft.items\""})
    EXPECT_EQ(html.find(mark), std::string::npos) << mark;
  // What the compare finds figures by stays.
  EXPECT_NE(html.find("data-d=\"line.0.price_excl_tax\""), std::string::npos);
  // The field paths stay in the static page too, unlike the editor's own attributes.
  EXPECT_NE(html.find("data-f=\"draft.items.0.name\""), std::string::npos);

  // The interactive page is checked as well, since a misspelt or renamed attribute would pass the
  // absence checks above unnoticed.
  std::string live = render_client(q, true);
  EXPECT_NE(live.find("pq-empty"), std::string::npos);
  EXPECT_NE(live.find("data-list=\"draft.items\""), std::string::npos);
  auto scan = scan_html(live);
  auto hand = elements_with(scan, "data-d", "line.1.price_excl_tax");
  ASSERT_EQ(hand.size(), 1u);
  EXPECT_TRUE(hand[0].has("data-hand"));
  EXPECT_EQ(hand[0].value("data-computed"), "—");  // the item failed: nothing computed yet
  EXPECT_FALSE(hand[0].has("data-set"));  // the client sheet never sets prices
  EXPECT_FALSE(hand[0].has("data-f"));
}

TEST(ClientDocument, LeadTimeFallsBackToShortTermsOnly) {
  // Neither item has a lead time of its own, so the cell takes the one from the terms: a short
  // text is printed as it is, a long one is replaced by a pointer to the commercial terms.
  Quote q = two_item_quote();
  std::string html = render_client(q, false);
  EXPECT_NE(html.find("<td>30 天</td>"), std::string::npos);
  q.terms.lead_time = "合同签订后三十个工作日";
  html = render_client(q, false);
  EXPECT_NE(html.find("<td>见商务条款</td>"), std::string::npos);
  // The interactive page adds an empty field after the pointer, bound to the item's own lead time,
  // so that one can be entered there.
  html = render_client(q, true);
  EXPECT_NE(html.find("见商务条款<span class=\"pq-empty\" data-f=\"draft.items.0.lead_time\""),
            std::string::npos);
}

TEST(ClientDocument, PointsToConfirmAreNumberedAcrossTheQuotation) {
  Quote q = two_item_quote();
  // Marks count items, not points: the box's two points share ※1, and the lid's single point gets
  // ※2.
  q.draft.items[1].confirm = {"颜色"};
  std::string html = render_client(q, false);
  EXPECT_NE(html.find("<span class=\"pq-ref\">※1</span><b><span data-f=\"draft.items.0.name\">Box</span></b>："
                      "<span data-f=\"draft.items.0.confirm.0\">材质</span>、"),
            std::string::npos);
  EXPECT_NE(html.find("※2"), std::string::npos);
  // The locale changes the punctuation around the points, from the full-width colon and 、 to a
  // colon and comma with spaces. The points themselves stay as written.
  q.locale = "en";
  html = render_client(q, false);
  EXPECT_NE(html.find("</b>: <span data-f=\"draft.items.0.confirm.0\">材质</span>, "),
            std::string::npos);
}

// The first <col> of the items' table: the 序号 column's width.
std::string number_column_width(const std::string& html) {
  // Returns the text between the quotes of the style attribute, or a marker no width can equal
  // when the table does not open this way.
  const std::size_t at = html.find("<colgroup><col style=\"");
  if (at == std::string::npos) return "<none>";
  const std::size_t from = at + std::string_view("<colgroup><col style=\"").size();
  return html.substr(from, html.find('"', from) - from);
}

// Whatever the count, a number and its ※n mark each fit the 序号 column on one line: up to 99
// items the column keeps its share of the page, past that it is as wide as the widest number
// (one digit spare) or mark (its ※ counted as two digits), and no wider.
TEST(ClientDocument, NumberColumnFitsTheWidestNumberAndMark) {
  struct Case {
    std::size_t items;
    bool marked;  // every item has a point to confirm: the last mark is ※<items>
  };
  // 99 and 100 stand on either side of the step from the fixed share to a computed width.
  for (const Case c : {Case{9, true}, Case{99, true}, Case{100, false}, Case{100, true},
                       Case{1000, false}, Case{10000, false}, Case{10000, true}}) {
    SCOPED_TRACE(std::to_string(c.items) + (c.marked ? " marked" : ""));
    Quote q = two_item_quote();
    Item item = q.draft.items[0];
    if (!c.marked) item.confirm.clear();
    // Items and lines are refilled together, with copies of the priced first one, so that each
    // item still has its line.
    q.draft.items.assign(c.items, item);
    q.lines.assign(c.items, q.lines[0]);
    const std::string html = render_client(q, false);
    const std::string width = number_column_width(html);
    const std::size_t digits = std::to_string(c.items).size();
    if (digits <= 2) {
      EXPECT_EQ(width, "width:5%");
      continue;
    }
    // For 100 items this gives 3 + 1 = 4 without marks and 3 + 2 + 1 = 6 with them; for 10000
    // marked items it gives 5 + 2 + 1 = 8.
    const std::size_t needed = std::max(digits, c.marked ? digits + 2 : 0) + 1;
    EXPECT_EQ(width, "width:calc(" + std::to_string(needed) + "ch + 3.6mm)");
    // The product column takes the rest: nothing else gives up its share.
    EXPECT_NE(html.find("ch + 3.6mm)\"><col><col style=\"width:16%\">"), std::string::npos);
    // The highest number must really be printed in such a cell, otherwise the width would be
    // checked against a row that is not there.
    EXPECT_NE(html.find("<td class=\"pq-c\">" + std::to_string(c.items)), std::string::npos);
  }
  // A number never breaks inside its cell, and a mark goes under it whole.
  EXPECT_NE(std::string(kStylesheet).find(".pq .pq-table td.pq-c{text-align:center;white-space:nowrap}"),
            std::string::npos);
  EXPECT_NE(std::string(kStylesheet).find(".pq .pq-items td.pq-c .pq-ref{display:block;"),
            std::string::npos);
}

TEST(ClientDocument, NotesMergeRepeatedTexts) {
  Quote q = two_item_quote();
  // The notes go into both the pricing and the terms in force, as the page prints the latter but
  // names its rows by pricing paths.
  q.pricing.terms.notes = {"含运费", "不含安装"};
  q.terms.notes = q.pricing.terms.notes;
  q.draft.client_notes = {" 含运费", "", "图纸为准"};
  std::string html = render_client(q, false);
  // The client note differs from the pricing note only by a leading space, so the two share one
  // row that carries both paths.
  EXPECT_NE(html.find("<li data-row=\"pricing.terms.notes.0 draft.client_notes.0\">"),
            std::string::npos);
  EXPECT_EQ(html.find("draft.client_notes.1"), std::string::npos);  // blank: not printed
  EXPECT_NE(html.find("draft.client_notes.2"), std::string::npos);
  // With no notes left, the static page drops the list, while the interactive one keeps it as a
  // place to add the first note.
  q.pricing.terms.notes.clear();
  q.terms.notes.clear();
  q.draft.client_notes.clear();
  EXPECT_EQ(body_of(render_client(q, false)).find("pq-list"), std::string::npos);
  EXPECT_NE(render_client(q, true).find("data-list=\"draft.client_notes\""), std::string::npos);
}

TEST(Header, BrandMarkIsARasterLogoOrAMonogram) {
  Supplier s;
  s.name = "苏州精工钣金";
  s.name_en = "Suzhou VORN Metal";
  // The all-capitals word is preferred over the first word, and is cut to four letters as ABCDEF
  // shows. A lone capital does not count, so the mark falls back to the first two characters of
  // the name.
  EXPECT_EQ(monogram(s), "VORN");
  s.name_en = "ABCDEF Works";
  EXPECT_EQ(monogram(s), "ABCD");
  s.name_en = "Acme Works A";
  EXPECT_EQ(monogram(s), "苏州");
  s.name_en = "";
  EXPECT_EQ(monogram(s), "苏州");

  EXPECT_TRUE(is_raster_data_url("data:image/png;base64,AAAA"));
  EXPECT_TRUE(is_raster_data_url("DATA:IMAGE/WEBP;base64,AAAA"));
  EXPECT_FALSE(is_raster_data_url("data:image/svg+xml;base64,AAAA"));
  EXPECT_FALSE(is_raster_data_url("https://example.invalid/logo.png"));

  Quote q = two_item_quote();
  // A logo that is not a raster data URL is not linked at all; the monogram takes its place.
  q.supplier.logo = "https://example.invalid/logo.png";
  std::string html = render_client(q, false);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_NE(html.find("<div class=\"pq-mark\" aria-hidden=\"true\">苏州</div>"), std::string::npos);
  // Spaces around the data URL are trimmed before it is judged and written.
  q.supplier.logo = " data:image/png;base64,iVBORw0KGgo= ";
  html = render_client(q, false);
  EXPECT_NE(html.find("<img class=\"pq-logo\" src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"\" "
                      "data-f=\"pricing.supplier.logo\">"),
            std::string::npos);
}

TEST(PageFrame, IsWrittenWordForWord) {
  Quote q = two_item_quote();
  q.locale = "en";
  std::string html = render_client(q, false);
  const std::string head =
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"VORN Corvane · Tavelo\">\n"
      "<title>Quotation QT-20250301-001</title>\n<style>";
  EXPECT_EQ(html.substr(0, head.size()), head);
  EXPECT_NE(html.find("</style>\n</head>\n<body>\n<article class=\"pq pq-client\">"),
            std::string::npos);
  // The page ends exactly at the closing tag, without a final newline.
  const std::string tail = "</article>\n</body>\n</html>";
  EXPECT_EQ(html.substr(html.size() - tail.size()), tail);
  EXPECT_NE(render_internal(q, false).find("<title>Cost Breakdown QT-20250301-001</title>"),
            std::string::npos);
  EXPECT_NE(render_internal(q, false).find("<article class=\"pq pq-internal\">"),
            std::string::npos);
}

}  // namespace
}  // namespace corvane::quote
