// The internal cost breakdown: order figures, the rates used, the risk picture, what the
// customer asked for, a cost card for every item, the purchasing list and the formulas.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "display.hpp"
#include "documents.hpp"
#include "explain.hpp"
#include "internal_labels.hpp"
#include "internal_parts.hpp"
#include "lib/preview_result.hpp"
#include "page.hpp"
#include "text.hpp"

namespace corvane::quote {
namespace {

namespace il = internal_label;
using render_text::is_blank;

// The text with each "{name}" replaced by its value; unknown names are left as they are.
std::string filled(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  // Values that are put in are not scanned again, because the search goes on in text behind the
  // closing brace. With x = "{y}", the text "a {x} b {y" gives "a {y} b {y": the last brace is
  // never closed, so the loop stops and the rest is copied as it is.
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    // When no opening brace is left, shut takes over npos from open, so the one test below covers
    // both a missing "{" and a missing "}".
    std::size_t open = text.find('{', at);
    std::size_t shut = open == std::string_view::npos ? open : text.find('}', open);
    if (shut == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    std::string_view name = text.substr(open + 1, shut - open - 1);
    // The iterators of an initializer_list are plain pointers, which is why the result can be held
    // as const auto*.
    const auto* found =
        std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
    if (found != values.end())
      out.append(found->second);
    else
      out.append(text.substr(open, shut - open + 1));
    at = shut + 1;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

// Writes the body of the breakdown into a builder that belongs to the caller. The base class keeps
// references to the builder, the context and the quote, so these must outlive the object. The page
// around the body is started and finished by render_internal().
class InternalDocument : DocumentWriter {
 public:
  InternalDocument(html::Builder& out, const RenderContext& context, const Quote& quote,
                   BlockCache* blocks)
      : DocumentWriter(out, context, quote), blocks_(blocks) {}

  // The calls run in reading order, since each section appends straight to out_. Every section
  // closes the elements it opens, so one can be moved without touching its neighbours.
  void render() {
    header();
    tiles();
    parameters();
    risks();
    requirements();
    summary();
    cards();
    purchasing();
    formulas();
    out_.open_class("footer", "pq-foot");
    out_.open("span").text(quote_.number).close("span");
    out_.open("span").text(quote_.supplier.name).close("span");
    out_.close("footer");
  }

 private:
  // Writes block `block` of item i, copied from the last render where it is unchanged.
  template <class Write>
  void item_block(std::size_t i, Block block, Write&& write) {
    // The callback should do nothing except write to out_: when the block is copied from the last
    // render, any other effect of the callback would be lost.
    if (blocks_)
      blocks_->write(out_, i, block, write);
    else
      write();
  }

  // Draft items and computed lines belong together by index. The smaller count keeps both lookups
  // in range when the two lists differ: 5 items with 3 lines give 3 rows in the tables.
  std::size_t items() const { return std::min(quote_.draft.items.size(), quote_.lines.size()); }

  // Writes a label whose {name} placeholders are annotated values.
  void sentence(std::string_view text,
                const std::vector<std::pair<std::string_view, std::function<void()>>>& slots) {
    // Walks the text as filled() does, but writes to the document directly, so that a slot can put
    // an annotated element in the middle of a label. For "valid {days} d" it writes "valid ", runs
    // the "days" slot, then writes " d".
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t open = text.find('{', at),
                  shut = open == std::string_view::npos ? open : text.find('}', open);
      if (shut == std::string_view::npos) break;
      out_.text(text.substr(at, open - at));
      std::string_view name = text.substr(open + 1, shut - open - 1);
      // A name without a slot writes nothing, whereas filled() would leave the placeholder
      // standing.
      for (const auto& [key, write] : slots)
        if (key == name) write();
      at = shut + 1;
    }
    if (at < text.size()) out_.text(text.substr(at));
  }

  void header() {
    // The quote number is rendered apart because render_header() takes it as a finished fragment.
    // The side builder must have the form of out_, since a fragment can only go into a builder of
    // the same form.
    html::Builder alt(out_.form());
    write_value(alt, context_, Annotation::output("quote.number"), quote_.number);
    render_header(out_, context_, quote_,
                  {L[label::cost_breakdown], alt.take(), L[label::confidential]});
    out_.open_class("p", "pq-lead pq-warn").text(L[label::internal_only]).close("p");
  }

  // The key is a callback and not a text, so that a tile can put an annotated figure in its
  // caption, as the gross profit tile does with the margin.
  void tile(bool accent, const std::function<void()>& key, std::string derived, double amount) {
    // The class is chosen at run time, while open_class() accepts only a Lit, which is fixed at
    // compile time; hence the detour through attr().
    out_.open("div").attr("class", accent ? "pq-tile pq-tile--accent" : "pq-tile").end_start();
    out_.open_class("div", "pq-tile__k");
    key();
    out_.close("div");
    out_.open_class("div", "pq-tile__v pq-num");
    money(std::move(derived), amount);
    out_.close("div").close("div");
  }

  void tiles() {
    const Totals& t = quote_.totals;
    out_.open_class("div", "pq-tiles");
    tile(
        false, [&] { out_.text(L[il::order_cost]); }, "totals.cost", t.cost);
    tile(
        false, [&] { out_.text(L[label::total_excl]); }, "totals.excl_tax", t.excl_tax);
    tile(
        false,
        [&] {
          out_.text(L[il::gross_profit]).text(" · ");
          percent("totals.margin", order_margin(t));
        },
        "totals.gross_profit", t.gross_profit);
    tile(
        true, [&] { out_.text(L[label::total_incl]); }, "totals.incl_tax", t.incl_tax);
    out_.close("div");
  }

  // The callback runs between the dd tags, so a parameter can be a single input, an input with
  // plain text around it or a whole sentence().
  void param(std::size_t label_index, const std::function<void()>& write) {
    out_.open("dt").text(L[label_index]).close("dt");
    out_.open("dd").end_start();
    write();
    out_.close("dd");
  }

  // The price-list materials the items' parts use, in the order they are first used.
  std::vector<std::size_t> materials_used() const {
    // Collects positions in the price list and not the materials themselves, because parameters()
    // needs the position for the input paths. Parts that use positions 2, 0, 2 in turn give {2,
    // 0}.
    std::vector<std::size_t> used;
    for (std::size_t i = 0; i < items(); ++i) {
      for (const PartCost& p : quote_.lines[i].parts) {
        for (std::size_t m = 0; m < quote_.pricing.materials.size(); ++m) {
          // The grade is the key, and the break below ends the search at the first match: if a
          // grade is listed twice, only its first entry is shown. A part whose material is not in
          // the list adds nothing.
          if (quote_.pricing.materials[m].grade != p.material) continue;
          if (std::find(used.begin(), used.end(), m) == used.end()) used.push_back(m);
          break;
        }
      }
    }
    return used;
  }

  void parameters() {
    const Pricing& p = quote_.pricing;
    out_.open_class("section", "pq-section pq-keep");
    heading("h2", il::parameters);
    out_.open_class("dl", "pq-params");
    param(il::gross_margin, [&] { percent_input("pricing.gross_margin", p.gross_margin); });
    param(label::vat, [&] { percent_input("pricing.vat_rate", p.vat_rate); });
    // The unit is written outside the annotated value, so the value holds the amount alone. The
    // plus signs of the two markups below are kept apart in the same way.
    param(il::labour_rate, [&] {
      input("pricing.labor_rate", money_display(p.labor_rate));
      out_.text(" / h");
    });
    param(il::extra_hours, [&] { percent_input("pricing.labor_redundancy", p.labor_redundancy); });
    param(il::overhead, [&] { percent_input("pricing.overhead_rate", p.overhead_rate); });
    param(il::material_loss, [&] { percent_input("pricing.material_loss", p.material_loss); });
    param(label::purchased, [&] {
      out_.text("+");
      percent_input("pricing.purchased_markup", p.purchased_markup);
    });
    param(label::outsourced, [&] {
      out_.text("+");
      percent_input("pricing.outsourced_markup", p.outsourced_markup);
    });
    param(il::packaging_cost, [&] { percent_input("pricing.packaging_rate", p.packaging_rate); });
    param(il::logistics_cost, [&] { percent_input("pricing.logistics_rate", p.logistics_rate); });
    // A minimum price of exactly 0 means that there is none, and the label for "none" is shown in
    // place of an amount.
    param(il::min_price, [&] {
      input("pricing.min_unit_price",
            p.min_unit_price == 0 ? L[il::none] : money_display(p.min_unit_price));
    });
    // The number of days is a slot in the label, so each language can place it where its word
    // order wants it.
    param(label::validity, [&] {
      sentence(
          L[il::days],
          {{"days", [&] { input("pricing.validity_days", std::to_string(p.validity_days)); }}});
    });
    out_.close("dl");

    // Without a matching material the whole table is left out, heading row included.
    auto used = materials_used();
    if (!used.empty()) {
      out_.open("table").attr("class", "pq-table pq-dense pq-narrow").end_start();
      thead({{label::material}, {il::density, true}, {il::price_per_kg, true}});
      out_.raw("<tbody>");
      for (std::size_t m : used) {
        const Material& mat = p.materials[m];
        // The path uses the place in the price list, not the row of this table. With used = {2, 0}
        // the first row points to "pricing.materials.2.".
        const std::string at = "pricing.materials." + std::to_string(m) + ".";
        out_.raw("<tr><td>");
        input(at + "grade", mat.grade);
        out_.raw("</td>");
        out_.open_class("td", "pq-r pq-num");
        input(at + "density", number_display(mat.density));
        out_.close("td");
        out_.open_class("td", "pq-r pq-num");
        input(at + "price_per_kg", money_display(mat.price_per_kg));
        out_.close("td").raw("</tr>");
      }
      out_.raw("</tbody></table>");
    }
    out_.element("p", "pq-note", L[il::parameters_note]);
    out_.close("section");
  }

  // Items whose risk is not none: highest risk first, then the larger estimated share;
  // ties keep the item order.
  std::vector<std::size_t> flagged() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items(); ++i)
      if (quote_.lines[i].risk != Level::none) out.push_back(i);
    // Comparing risks with > relies on the values of Level rising with the risk. For item 0 (low,
    // 0.5), item 1 (high, 0.1) and item 2 (high, 0.3) the result is 2, 1, 0: the share only
    // decides between items of equal risk.
    std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
      const Line &x = quote_.lines[a], &y = quote_.lines[b];
      if (x.risk != y.risk) return x.risk > y.risk;
      return x.uncertain_share > y.uncertain_share;
    });
    return out;
  }

  void count(std::string derived, std::size_t n) {
    value(Annotation::output(std::move(derived)), std::to_string(n));
  }

  void risks() {
    out_.open_class("section", "pq-section");
    heading("h2", il::risks);
    auto list = flagged();
    if (list.empty()) {
      out_.element("p", "pq-summary", L[il::no_risk]);
    } else {
      std::size_t high = 0, medium = 0;
      for (std::size_t i : list) {
        // A comparison adds 1 or 0. Items of low risk are in neither counter, but they are part of
        // the flagged count, which is the length of the list.
        high += quote_.lines[i].risk == Level::high;
        medium += quote_.lines[i].risk == Level::medium;
      }
      out_.open_class("p", "pq-risk-lead");
      // Rounds to a whole percent for the sentence: 0.4267 becomes 42.67, then 43, then 0.43. The
      // rows of the table below show their shares without this rounding.
      const double share = std::round(quote_.totals.uncertain_share * 100) / 100;
      // The "items" slot counts the whole draft, while the flagged count can only include items
      // that also have a computed line.
      sentence(L[il::risk_lead],
               {{"items", [&] { count("totals.item_count", quote_.draft.items.size()); }},
                {"flagged", [&] { count("totals.flagged_count", list.size()); }},
                {"high", [&] { count("totals.high_risk_count", high); }},
                {"medium", [&] { count("totals.medium_risk_count", medium); }},
                {"share", [&] { percent("totals.uncertain_share", share); }}});
      out_.close("p");
      out_.open("table").attr("class", "pq-table pq-dense pq-risks").end_start();
      thead({{label::row_no},
             {label::product},
             {il::estimated_share, true},
             {label::risk_notes},
             {label::to_confirm}});
      out_.raw("<tbody>");
      for (std::size_t i : list) item_block(i, Block::risk_row, [&] { risk_row(i); });
      out_.raw("</tbody></table>");
    }
    out_.element("p", "pq-note", L[il::risk_note]);
    out_.close("section");
  }

  // The class and the row annotation are attributes, so both must be written before end_start(). A
  // row without risk gets no class at all.
  void row_with_level(std::size_t i) {
    out_.open("tr");
    switch (quote_.lines[i].risk) {
      case Level::high: out_.attr("class", "pq-row--high"); break;
      case Level::medium: out_.attr("class", "pq-row--medium"); break;
      case Level::low: out_.attr("class", "pq-row--low"); break;
      case Level::none: break;
    }
    row_open(path_of({"draft.items.", i}), i);
    out_.end_start();
  }

  // The row of item i, coloured by its risk, with its number and name.
  void item_row_start(std::size_t i) {
    // Leaves the row open after two cells; risk_row() and summary_row() add their own cells and
    // close it. The number shown starts at 1, while the paths keep the index from 0.
    row_with_level(i);
    out_.element("td", "pq-c", std::to_string(i + 1));
    out_.open("td").end_start();
    input(item_path(i, "name"), quote_.draft.items[i].name);
    out_.close("td");
  }

  void risk_row(std::size_t i) {
    const Item& item = quote_.draft.items[i];
    item_row_start(i);
    out_.open_class("td", "pq-r pq-num");
    percent(line_path(i, "uncertain_share"), quote_.lines[i].uncertain_share);
    out_.close("td");
    out_.open("td").end_start();
    for (std::size_t k = 0; k < item.risks.size(); ++k) {
      // The break goes before every note but the first, so three notes get two breaks and an item
      // without notes gets an empty cell.
      if (k) out_.raw("<br>");
      input(item_path(i, "risks.", k, ".note"), item.risks[k].note);
    }
    out_.close("td");
    out_.open("td").end_start();
    for (std::size_t k = 0; k < item.confirm.size(); ++k) {
      if (k) out_.raw("<br>");
      input(item_path(i, "confirm.", k), item.confirm[k]);
    }
    out_.close("td");
    out_.close("tr");
  }

  void text_list(html::Lit cls, std::size_t title, std::string list_path,
                 const std::vector<std::string>& entries) {
    // An interactive document keeps the empty list, because its element carries the list path. A
    // document that is only read drops the block together with its heading.
    if (entries.empty() && !interactive()) return;
    out_.open("div").attr("class", cls.view()).end_start();
    heading("h3", title);
    out_.open("ol").attr("class", "pq-list");
    list_attr(list_path);
    out_.end_start();
    for (std::size_t k = 0; k < entries.size(); ++k) {
      // An entry is itself a string, so the row and its input share one path, such as
      // "draft.questions.0". In input_table() the input path has a field name added.
      std::string path = list_path + "." + std::to_string(k);
      out_.open("li");
      row_open(path);
      out_.end_start();
      input(path, entries[k]);
      out_.close("li");
    }
    out_.close("ol").close("div");
  }

  using Cells = std::vector<std::pair<std::string_view, const std::string*>>;

  // A table of a draft list, one row per entry and each cell an input of the entry.
  void input_table(html::Lit cls, std::initializer_list<Heading> headings, const std::string& list,
                   std::size_t count, const std::function<Cells(std::size_t)>& cells_of) {
    // The cells are pointers to strings, which must live until their row is written; the callers
    // point them at fields of quote_.draft.
    out_.open("table").attr("class", cls.view()).end_start();
    thead(headings);
    // The list path goes on the tbody, so the element that carries it holds the entry rows and not
    // the heading row.
    out_.open("tbody");
    list_attr(list);
    out_.end_start();
    for (std::size_t k = 0; k < count; ++k) {
      const std::string at = list + "." + std::to_string(k);
      out_.open("tr");
      row_open(at);
      out_.end_start();
      // Cells are written in the order cells_of returns them. Nothing compares them with the
      // headings, so a new column must be added in both places and at the same position.
      for (const auto& [field, text] : cells_of(k)) {
        out_.open("td").end_start();
        input(at + "." + std::string(field), *text);
        out_.close("td");
      }
      out_.close("tr");
    }
    out_.close("tbody").close("table");
  }

  void requirements() {
    const Draft& d = quote_.draft;
    out_.open_class("section", "pq-section");
    heading("h2", il::requirements);
    out_.open_class("p", "pq-summary").open("b").text(L[label::summary]).close("b").text(" ");
    input("draft.summary", d.summary);
    out_.close("p");
    // As in text_list(), an interactive document shows the table even when it has no rows yet.
    if (interactive() || !d.requirements.empty()) {
      heading("h3", il::quotation_requirements);
      input_table("pq-table pq-dense pq-reqs", {{label::topic}, {label::requirement}, {label::source}},
                  "draft.requirements", d.requirements.size(), [&](std::size_t k) {
                    const Requirement& r = d.requirements[k];
                    return Cells{{"topic", &r.topic}, {"detail", &r.detail}, {"source", &r.source}};
                  });
    }
    if (interactive() || !d.sources.empty()) {
      heading("h3", il::customer_documents);
      input_table("pq-table pq-dense", {{label::file}, {label::content}}, "draft.sources",
                  d.sources.size(), [&](std::size_t k) {
                    const Source& source = d.sources[k];
                    return Cells{{"file", &source.file}, {"content", &source.content}};
                  });
    }
    text_list("pq-callout pq-callout--ask", label::questions, "draft.questions", d.questions);
    text_list("pq-callout", label::assumptions, "draft.assumptions", d.assumptions);
    // The warnings are results and not draft entries, so they are plain text without input paths,
    // and an empty list is left out in interactive documents too.
    if (!quote_.warnings.empty()) {
      out_.open_class("div", "pq-callout pq-callout--warn");
      heading("h3", il::checks);
      out_.open_class("ol", "pq-list");
      for (const Issue& issue : quote_.warnings) {
        PreviewIssue shown = preview_issue(issue);
        out_.open("li");
        // Only an issue that belongs to an item gets the attribute, which holds the index counted
        // from 0. It has to come before end_start().
        if (issue.item) out_.attr("data-item", std::to_string(*issue.item));
        out_.end_start().text(L.english ? shown.en : shown.zh_cn).close("li");
      }
      out_.close("ol").close("div");
    }
    out_.close("section");
  }

  void summary_cell(std::size_t i, std::string_view field, double amount) {
    out_.open_class("td", "pq-r pq-num");
    money(line_path(i, field), amount);
    out_.close("td");
  }

  // The order of the cells must follow the headings written by hand in summary(). A change of
  // columns also touches the colspan of the total row there.
  void summary_row(std::size_t i) {
    const Item& item = quote_.draft.items[i];
    const Line& l = quote_.lines[i];
    item_row_start(i);
    out_.open_class("td", "pq-r pq-num");
    input(item_path(i, "quantity"), number_display(item.quantity));
    if (!is_blank(item.unit)) out_.text(" ").text(item.unit);
    out_.close("td");
    summary_cell(i, "material_cost", l.material_cost);
    // This sum and the "bought" sum below are formed here for display: labour of 120 and overhead
    // of 30 fill one cell with 150. Their paths name the combined figure, not one of its parts.
    summary_cell(i, "labor_and_overhead", l.labor_cost + l.overhead_cost);
    summary_cell(i, "bought", l.purchased_cost + l.outsourced_cost);
    summary_cell(i, "production_cost", l.production_cost);
    summary_cell(i, "price_excl_tax", l.price_excl_tax);
    out_.open_class("td", "pq-r pq-num");
    percent(line_path(i, "margin"), line_margin(l));
    out_.close("td");
    summary_cell(i, "total_incl_tax", l.total_incl_tax);
    out_.close("tr");
  }

  void summary() {
    out_.open_class("section", "pq-section");
    heading("h2", il::cost_summary);
    out_.open("table").attr("class", "pq-table pq-dense").end_start();
    // The row is written by hand because thead() takes one label index per column, and two of
    // these headings join two labels.
    out_.raw("<thead><tr>");
    th(label::row_no);
    th(label::product);
    th(label::qty, true);
    th(il::material_cost, true);
    th_text(std::string(L[il::labour]) + " + " + std::string(L[il::overhead]), true);
    th_text(std::string(L[label::purchased]) + " + " + std::string(L[label::outsourced]), true);
    th(il::production_cost, true);
    th(label::unit_excl, true);
    th(il::gross_margin, true);
    th(label::amount_incl, true);
    out_.raw("</tr></thead><tbody>");
    for (std::size_t i = 0; i < items(); ++i)
      item_block(i, Block::summary_row, [&] { summary_row(i); });
    const Totals& t = quote_.totals;
    out_.raw("</tbody><tfoot><tr>");
    // The label spans the six columns before the production cost. With the four figures that
    // follow it fills the ten columns of the head, and the margin again stands in the ninth.
    out_.open("td").attr("colspan", "6").text(L[label::total_incl]).close("td");
    const auto total = [&](std::string derived, double amount) {
      out_.open_class("td", "pq-r pq-num");
      money(std::move(derived), amount);
      out_.close("td");
    };
    total("totals.cost", t.cost);
    total("totals.excl_tax", t.excl_tax);
    out_.open_class("td", "pq-r pq-num");
    percent("totals.margin", order_margin(t));
    out_.close("td");
    total("totals.incl_tax", t.incl_tax);
    out_.raw("</tr></tfoot></table>");
    out_.close("section");
  }

  void cards() {
    out_.open("section").attr("class", "pq-section");
    list_attr("draft.items");
    out_.end_start();
    heading("h2", il::cost_per_item);
    // Runs over the whole draft and not over items(), so i can lie past the end of quote_.lines
    // when an item has no computed line.
    for (std::size_t i = 0; i < quote_.draft.items.size(); ++i)
      item_block(i, Block::card, [&] { render_item_card(out_, context_, quote_, i); });
    out_.close("section");
  }

  // Takes finished text, not a number, so that a figure can carry a unit or be replaced by the
  // mark for a missing value.
  void figure_cell(std::string derived, std::string text) {
    out_.open_class("td", "pq-r pq-num");
    value(Annotation::output(std::move(derived)), text);
    out_.close("td");
  }

  // The title serves twice, as the heading above the table and as the label of its first column.
  // The list name becomes part of the paths, as in "purchase.parts.0.qty".
  void bought_table(std::size_t title, std::string_view list,
                    const std::vector<BoughtLine>& lines) {
    if (lines.empty()) return;
    heading("h3", title);
    out_.open("table").attr("class", "pq-table pq-dense").end_start();
    thead(
        {{title}, {label::spec}, {il::pieces, true}, {il::unit_cost, true}, {il::est_cost, true}});
    out_.raw("<tbody>");
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const BoughtLine& b = lines[k];
      const std::string at = "purchase." + std::string(list) + "." + std::to_string(k) + ".";
      out_.open("tr").end_start();
      out_.element("td", "pq-plain", b.name);
      out_.element("td", "pq-plain", b.spec);
      // A blank unit leaves the bare number, without a trailing space.
      figure_cell(at + "qty", number_display(b.qty) + (is_blank(b.unit) ? "" : " " + b.unit));
      figure_cell(at + "unit_cost", money_display(b.unit_cost));
      figure_cell(at + "cost", money_display(b.cost));
      out_.close("tr");
    }
    out_.raw("</tbody></table>");
  }

  void purchasing() {
    const Purchase& p = quote_.purchase;
    out_.open_class("section", "pq-section");
    heading("h2", il::purchasing);
    // With nothing to buy, one note stands in for the three tables. This branch returns early, so
    // it must close the section itself.
    if (p.stock.empty() && p.parts.empty() && p.outsourced.empty()) {
      out_.element("p", "pq-note", L[il::none]);
      out_.close("section");
      return;
    }
    if (!p.stock.empty()) {
      heading("h3", il::stock);
      out_.open("table").attr("class", "pq-table pq-dense").end_start();
      thead({{label::material},
             {il::thickness, true},
             {il::net_kg, true},
             {il::gross_kg, true},
             {il::sheets, true},
             {il::est_cost, true}});
      out_.raw("<tbody>");
      for (std::size_t k = 0; k < p.stock.size(); ++k) {
        const StockLine& s = p.stock[k];
        const std::string at = "purchase.stock." + std::to_string(k) + ".";
        out_.open("tr").end_start();
        out_.element("td", "pq-plain", s.material);
        figure_cell(at + "thickness_mm", number_display(s.thickness_mm));
        figure_cell(at + "net_kg", number_display(s.net_kg));
        figure_cell(at + "gross_kg", number_display(s.gross_kg));
        // Tests whether a sheet count is present, not whether it is above zero: a count of 0 is
        // printed as "0".
        figure_cell(at + "sheets", s.sheets ? std::to_string(*s.sheets) : std::string(kMissing));
        figure_cell(at + "cost", money_display(s.cost));
        out_.close("tr");
      }
      out_.raw("</tbody></table>");
    }
    // No test is needed here, because bought_table() writes nothing for an empty list, not even
    // its heading.
    bought_table(label::purchased, "parts", p.parts);
    bought_table(label::outsourced, "outsourced", p.outsourced);
    out_.close("section");
  }

  void formulas() {
    const Rates& r = quote_.rates;
    // Filled in ahead of the formulas, since filled() would not look for {value} inside an
    // inserted text. Without a minimum price the text is empty, so {min} vanishes from the
    // formula.
    const std::string min =
        r.min_unit_price > 0
            ? filled(L[il::at_least_min], {{"value", money_display(r.min_unit_price)}})
            : "";
    // filled() takes views, so the texts are kept in named strings that live through the whole
    // loop and are formatted only once.
    const std::string loss = percent_text(r.material_loss),
                      redundancy = percent_text(r.labor_redundancy),
                      overhead = percent_text(r.overhead_rate),
                      purchased = percent_text(r.purchased_markup),
                      outsourced = percent_text(r.outsourced_markup),
                      packaging = percent_text(r.packaging_rate),
                      logistics = percent_text(r.logistics_rate),
                      margin = percent_text(r.gross_margin), vat = percent_text(r.vat_rate),
                      labor_rate = money_display(r.labor_rate);
    out_.open_class("section", "pq-section pq-keep");
    heading("h2", il::formulas);
    out_.open_class("dl", "pq-formulas");
    for (std::string_view line : L.formulas) {
      std::string text = filled(line, {{"loss", loss},
                                       {"redundancy", redundancy},
                                       {"overhead", overhead},
                                       {"purchased", purchased},
                                       {"outsourced", outsourced},
                                       {"packaging", packaging},
                                       {"logistics", logistics},
                                       {"margin", margin},
                                       {"vat", vat},
                                       {"labor_rate", labor_rate},
                                       {"min", min}});
      // Splits at the first " = " and leaves the sign with the right side: "cost = a + b" gives
      // the term "cost" and the description "= a + b". A line without the sign goes into the term
      // whole, and its description stays empty.
      std::size_t eq = text.find(" = ");
      out_.open("dt").text(std::string_view(text).substr(0, eq)).close("dt");
      out_.open("dd")
          .text(eq == std::string::npos ? "" : std::string_view(text).substr(eq + 1))
          .close("dd");
    }
    out_.close("dl").close("section");
  }

  // May be null, in which case item_block() writes every block anew. The cache belongs to the
  // caller and is not deleted here.
  BlockCache* blocks_;
};

}  // namespace

std::string render_internal(const Quote& quote, bool interactive, html::Form form,
                            BlockCache* blocks) {
  RenderContext context = make_context(quote, false, interactive);
  html::Builder out(form);
  // Reserves the last size plus an eighth, so a page that has grown a little still fits: 800000
  // bytes last time reserve 900000 now.
  if (blocks) out.reserve(blocks->last_size() + blocks->last_size() / 8);
  start_page(out, context, std::string(context.labels[label::cost_breakdown]) + " " + quote.number);
  InternalDocument(out, context, quote, blocks).render();
  std::string page = finish_page(out);
  // Comes last because the cache is told the size of the finished page, in the form that was asked
  // for.
  if (blocks) blocks->finish(page.size());
  return page;
}

}  // namespace corvane::quote
