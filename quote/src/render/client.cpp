// The client quotation: header, items with their prices, totals with the amount in words,
// commercial terms, points to confirm, notes and the two signature boxes.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display.hpp"
#include "documents.hpp"
#include "page.hpp"
#include "text.hpp"
#include "words.hpp"

namespace corvane::quote {
namespace {

using render_text::characters;
using render_text::is_blank;
using render_text::trimmed;

// Good for one render: each section appends to the same builder in the order render() calls them,
// and finish_page ends the text. Editable inputs and figures go through value() and so through
// write_value, which decides on attributes, dashes and empty slots; labels and other fixed text go
// straight to the builder. The quote is held by reference and has to outlive the object. context_
// is declared before L because L is initialised from it.
class ClientDocument {
 public:
  ClientDocument(const Quote& quote, bool interactive, html::Form form, BlockCache* blocks)
      : quote_(quote),
        context_(make_context(quote, true, interactive)),
        L(context_.labels),
        out_(form),
        blocks_(blocks) {
    // An eighth is added for growth, so that an edit which lengthens the page a little need not
    // reallocate: 80,000 bytes last time reserves 90,000. Before the first finished render the
    // size is 0 and nothing is gained.
    if (blocks) out_.reserve(blocks->last_size() + blocks->last_size() / 8);
  }

  std::string render() {
    start_page(out_, context_, std::string(L[label::quotation]) + " " + quote_.number);
    header();
    out_.open_class("p", "pq-lead").text(L[label::lead]).close("p");
    items();
    totals();
    terms();
    to_confirm();
    notes();
    signatures();
    footer();
    return finish_page(out_);
  }

 private:
  bool interactive() const { return context_.interactive; }

  void value(Annotation annotation, std::string_view text) {
    write_value(out_, context_, std::move(annotation), text);
  }
  void input(std::string path, std::string_view text) {
    value(Annotation::input(std::move(path)), text);
  }
  // The amount is passed even when it means nothing; whether it or the dash appears is decided
  // from the path, by Availability::shows.
  void money(std::size_t i, std::string_view field, double amount) {
    value(Annotation::output(line_path(i, field)), money_display(amount));
  }
  // Whether an input is written at all: it has a text, or the document is interactive and
  // the input's empty slot has to be clickable.
  bool shown(std::string_view text) const { return interactive() || !is_blank(text); }

  void header() {
    // The second title is written in a builder of its own, of the same form as the page, because
    // render_header takes it as a finished fragment.
    html::Builder alt(out_.form());
    alt.text(L[label::quotation_alt]);
    render_header(out_, context_, quote_, {L[label::quotation], alt.take(), std::nullopt});
  }

  // Items that have points to confirm are numbered ※1, ※2… across the quotation.
  std::vector<std::size_t> confirm_references() const {
    // Confirm lists of sizes 2, 0 and 1 give 1, 0 and 2, where 0 means no mark. item_keys counts
    // in the same way to put the number into an item's key, so the two have to change together or
    // a copied row could show an old mark.
    std::vector<std::size_t> refs;
    std::size_t next = 0;
    for (const auto& item : quote_.draft.items) refs.push_back(item.confirm.empty() ? 0 : ++next);
    return refs;
  }

  void heading(std::size_t label_index) {
    out_.open("th").text(L[label_index]).close("th");
  }
  void heading(std::size_t label_index, html::Lit cls) {
    out_.open("th").attr("class", cls.view()).text(L[label_index]).close("th");
  }

  // The 序号 column holds an item's number on one line and its ※n mark on the line below
  // (both kept whole). Up to 99 items a share of the page holds them; past that the column is
  // as wide as the longest number or mark, in the digit widths of the row's type (the mark is
  // smaller, but its ※ is a full-width sign: two digits more is enough), one spare, plus the
  // cell's padding. The product column then takes what the others leave.
  static void number_column(html::Builder& out, std::size_t items, std::size_t last_reference) {
    if (items <= 99) {
      out.raw("<col style=\"width:5%\"><col style=\"width:20%\">");
      return;
    }
    // With 1,200 items and a last mark of 15, both need 4, so the column is 5ch plus padding; a
    // last mark of 1000 needs 6 and gives 7ch. Without any marks only the item count matters.
    const std::size_t digits = std::to_string(items).size();
    const std::size_t mark = last_reference ? std::to_string(last_reference).size() + 2 : 0;
    const std::string width = std::to_string(std::max(digits, mark) + 1);
    out.open("col").attr("style", "width:calc(" + width + "ch + 3.6mm)").end_start();
    out.raw("<col>");
  }

  void items() {
    out_.open("table").attr("class", "pq-table pq-items").end_start();
    auto refs = confirm_references();
    out_.raw("<colgroup>");
    // The numbers only grow from item to item, so the largest is the last mark given. An empty
    // quotation has no element to read, hence the separate 0.
    number_column(out_, refs.size(), refs.empty() ? 0 : *std::max_element(refs.begin(), refs.end()));
    // These seven widths add up to 75%, which with the 5% and 20% of the short number column fills
    // the table. The nine columns have to stay in step with the headings below and the cells of
    // item_row.
    out_.raw("<col style=\"width:16%\">"
             "<col style=\"width:10%\"><col style=\"width:7%\"><col style=\"width:10%\">"
             "<col style=\"width:10%\"><col style=\"width:10%\"><col style=\"width:12%\">"
             "</colgroup>");
    out_.raw("<thead><tr>");
    heading(label::row_no, "pq-c");
    heading(label::product);
    heading(label::drawing_spec);
    heading(label::material);
    heading(label::qty, "pq-r");
    heading(label::lead_time);
    heading(label::unit_excl, "pq-r");
    heading(label::unit_incl, "pq-r");
    heading(label::amount_incl, "pq-r");
    out_.raw("</tr></thead>");
    out_.open("tbody");
    if (interactive()) out_.attr("data-list", "draft.items");
    out_.end_start();
    for (std::size_t i = 0; i < quote_.draft.items.size(); ++i) {
      if (blocks_)
        blocks_->write(out_, i, Block::client_row, [&] { item_row(i, refs[i]); });
      else
        item_row(i, refs[i]);
    }
    out_.close("tbody").close("table");
  }

  // Writes one table row from the item, its priced line, its mark number and the shared terms.
  // Name, material and quantity are written even when blank, while remarks, drawing,
  // specification, finish and unit depend on shown().
  void item_row(std::size_t i, std::size_t reference) {
    const Item& item = quote_.draft.items[i];
    Annotation row;
    row.rows.push_back(path_of({"draft.items.", i}));
    // Paths and data-item count from 0, while the number printed in the first cell counts from 1.
    row.item = i;
    out_.open("tr");
    write_annotation(out_, row);
    out_.end_start();

    out_.open_class("td", "pq-c").text(std::to_string(i + 1));
    if (reference) out_.element("span", "pq-ref", "※" + std::to_string(reference));
    out_.close("td");

    out_.open("td").end_start();
    out_.open_class("div", "pq-strong");
    input(item_path(i, "name"), item.name);
    out_.close("div");
    if (shown(item.remarks)) {
      out_.open_class("div", "pq-sub");
      input(item_path(i, "remarks"), item.remarks);
      out_.close("div");
    }
    out_.close("td");

    out_.open("td").end_start();
    bool drawing = shown(item.drawing_no);
    bool spec = shown(item.spec);
    if (drawing) input(item_path(i, "drawing_no"), item.drawing_no);
    // The break is needed only between two written values. In an interactive page both are always
    // written, if only as empty slots, so the break is there too.
    if (drawing && spec) out_.raw("<br>");
    if (spec) input(item_path(i, "spec"), item.spec);
    out_.close("td");

    out_.open("td").end_start();
    input(item_path(i, "material"), item.material);
    if (shown(item.finish)) {
      out_.open_class("div", "pq-sub pq-plain");
      input(item_path(i, "finish"), item.finish);
      out_.close("div");
    }
    out_.close("td");

    out_.open_class("td", "pq-r pq-num");
    input(item_path(i, "quantity"), number_display(item.quantity));
    if (shown(item.unit)) {
      out_.text(" ");
      input(item_path(i, "unit"), item.unit);
    }
    out_.close("td");

    lead_time_cell(i, item);

    out_.open_class("td", "pq-r pq-num");
    price_excl(i, item);
    out_.close("td");
    out_.open_class("td", "pq-r pq-num");
    // There may be fewer lines than items; an item without one falls back to amounts of 0 instead
    // of reading past the end.
    const Line* line = i < quote_.lines.size() ? &quote_.lines[i] : nullptr;
    Annotation incl = Annotation::output(line_path(i, "price_incl_tax"));
    // The figure includes tax but its input is the price before tax, so `set` names that input and
    // `incl` marks the difference. In a context marked as client, trim() drops both again.
    incl.set = item_path(i, "price_excl_tax");
    incl.incl = true;
    value(std::move(incl), money_display(line ? line->price_incl_tax : 0));
    out_.close("td");
    out_.open_class("td", "pq-r pq-num pq-strong");
    money(i, "total_incl_tax", line ? line->total_incl_tax : 0);
    out_.close("td");
    out_.close("tr");
  }

  // A price set by hand shows the hand price itself, also when the item has errors.
  void price_excl(std::size_t i, const Item& item) {
    const Line* line = i < quote_.lines.size() ? &quote_.lines[i] : nullptr;
    Annotation a = Annotation::output(line_path(i, "price_excl_tax"));
    a.set = item_path(i, "price_excl_tax");
    std::string text = money_display(line ? line->price_excl_tax : 0);
    if (item.price_excl_tax) {
      // This flag also makes write_value skip its availability check, which is how the typed price
      // gets past a failed line. The input goes into both hand_input and inputs because trim()
      // finds it in the list by comparing the two.
      a.hand = true;
      a.hand_input = item_path(i, "price_excl_tax");
      a.inputs.push_back(a.hand_input);
      // What the cost model gives a failed item means nothing yet.
      a.computed = line && line->ok ? money_display(line->computed_price) : std::string(kMissing);
      // A typed price that is infinite or not a number shows the dash, since the availability
      // check that would otherwise put it there is skipped for hand prices.
      text = std::isfinite(*item.price_excl_tax) ? money_display(*item.price_excl_tax)
                                                 : std::string(kMissing);
    }
    value(std::move(a), text);
  }

  void lead_time_cell(std::size_t i, const Item& item) {
    out_.open("td").end_start();
    if (!is_blank(item.lead_time)) {
      input(item_path(i, "lead_time"), item.lead_time);
    } else {
      std::string_view terms = trimmed(quote_.terms.lead_time);
      // An item without a lead time of its own shows the quotation's term if characters() counts
      // at most 8 in it; from 9 on, the cell points to the terms section, to keep the narrow
      // column short.
      out_.text(characters(terms) < 9 ? terms : L[label::see_terms]);
      // The inherited text carries no annotation, so an empty slot follows it in which the item
      // can be given its own lead time.
      if (interactive()) input(item_path(i, "lead_time"), "");
    }
    out_.close("td");
  }

  void totals() {
    const Totals& t = quote_.totals;
    out_.open_class("div", "pq-totals");
    out_.open_class("div", "pq-words");
    out_.element("div", "pq-words__label", L[label::in_words]);
    out_.open_class("div", "pq-words__value");
    // None of the totals paths used here ends in "_count", so the words and the three amounts all
    // turn into dashes while the quotation is incomplete. The VAT rate is an input and stays
    // visible.
    value(Annotation::output("totals.words"), amount_in_words(t.incl_tax));
    out_.close("div");
    out_.element("div", "pq-note", L[label::in_cny]);
    out_.close("div");

    out_.open_class("dl", "pq-sum");
    out_.open("dt").text(L[label::total_excl]).close("dt");
    out_.open_class("dd", "pq-num");
    value(Annotation::output("totals.excl_tax"), money_display(t.excl_tax));
    out_.close("dd");
    out_.open("dt").text(L[label::vat]).text(" ");
    Annotation rate = Annotation::input("pricing.vat_rate");
    rate.pct = true;
    value(std::move(rate), percent_text(quote_.pricing.vat_rate));
    out_.close("dt");
    out_.open_class("dd", "pq-num");
    value(Annotation::output("totals.tax"), money_display(t.tax));
    out_.close("dd");
    out_.open_class("dt", "pq-sum__grand").text(L[label::total_incl]).close("dt");
    out_.open_class("dd", "pq-sum__grand pq-num").text("¥ ");
    value(Annotation::output("totals.incl_tax"), money_display(t.incl_tax));
    out_.close("dd");
    out_.close("dl");
    out_.close("div");
  }

  // `field` names both the input under draft.terms and, through empty_slot_label, the title of its
  // empty slot. A new term therefore needs an entry in that function's table too, or its slot gets
  // the general label.
  void term(std::size_t label_index, std::string_view field, std::string_view text) {
    out_.open_class("li", "pq-term");
    out_.open("span").text(L[label_index]).close("span");
    out_.open("span").end_start();
    // A typed term belongs to this quotation, whatever the pricing's standard says.
    input("draft.terms." + std::string(field), text);
    out_.close("span").close("li");
  }

  void terms() {
    const Terms& t = quote_.terms;
    out_.open_class("section", "pq-section pq-keep");
    out_.open("h2").text(L[label::terms]).close("h2");
    out_.open_class("ul", "pq-terms");

    out_.open_class("li", "pq-term");
    out_.open("span").text(L[label::validity]).close("span");
    out_.open("span").end_start();
    std::string_view sentence = L[label::validity_text];
    // The label has to contain "{days}", whose six characters are skipped after the number. In a
    // sentence such as "Valid for {days} days" the slot is at 10 and the text resumes at 16. The
    // number edits the pricing, not the draft's terms.
    std::size_t slot = sentence.find("{days}");
    out_.text(sentence.substr(0, slot));
    input("pricing.validity_days", std::to_string(quote_.pricing.validity_days));
    out_.text(sentence.substr(slot + 6));
    out_.close("span").close("li");

    term(label::lead_time, "lead_time", t.lead_time);
    term(label::delivery, "delivery", t.delivery);
    term(label::payment, "payment", t.payment);
    term(label::invoice, "invoice", t.invoice);
    term(label::packaging, "packaging", t.packaging);
    term(label::warranty, "warranty", t.warranty);
    out_.close("ul").close("section");
  }

  void to_confirm() {
    // Uses the same numbering as the item table, so each ※n here matches the mark in its row.
    auto refs = confirm_references();
    bool any = false;
    for (auto r : refs) any = any || r != 0;
    // Without any points the section is left out, in an interactive page as well.
    if (!any) return;
    out_.open_class("section", "pq-section pq-keep");
    out_.open("h2").text(L[label::to_be_confirmed]).close("h2");
    out_.open_class("p", "pq-lead").text(L[label::confirm_lead]).close("p");
    out_.open_class("ul", "pq-confirm");
    for (std::size_t i = 0; i < quote_.draft.items.size(); ++i) {
      if (!refs[i]) continue;
      const Item& item = quote_.draft.items[i];
      out_.open("li").attr("data-item", std::to_string(i)).end_start();
      out_.element("span", "pq-ref", "※" + std::to_string(refs[i]));
      out_.open("b").end_start();
      input(item_path(i, "name"), item.name);
      out_.close("b");
      out_.text(L.english ? ": " : "：");
      for (std::size_t k = 0; k < item.confirm.size(); ++k) {
        if (k) out_.text(L.english ? ", " : "、");
        input(item_path(i, "confirm.", k), item.confirm[k]);
      }
      out_.close("li");
    }
    out_.close("ul").close("section");
  }

  // One line of the notes list, with every input path that supplied its text.
  struct Note {
    std::string text;
    std::vector<std::string> paths;
  };

  // The terms' notes, then the client notes; a text given twice is shown once, carrying
  // both inputs.
  std::vector<Note> note_entries() const {
    std::vector<Note> notes;
    auto add = [&](const std::string& text, std::string path) {
      // A blank note is dropped from a finished page. An interactive page keeps each blank one as
      // an entry of its own, never merged, so that every path has its own slot.
      if (!interactive() && is_blank(text)) return;
      if (!is_blank(text)) {
        for (auto& note : notes) {
          // Texts are compared without their outer white space, and the first spelling is the one
          // shown. Terms notes "A", "B" and client note "A" give two entries: "A" with
          // pricing.terms.notes.0 and draft.client_notes.0, and "B" with pricing.terms.notes.1.
          if (trimmed(note.text) == trimmed(text)) {
            note.paths.push_back(std::move(path));
            return;
          }
        }
      }
      notes.push_back({text, {std::move(path)}});
    };
    // quote_.terms.notes does not say where it came from, so the prefix is chosen by whether the
    // draft has notes of its own. The index k fits the path only if the list was taken whole from
    // that one place.
    bool own = !quote_.draft.terms.notes.empty();
    std::string prefix = own ? "draft.terms.notes." : "pricing.terms.notes.";
    for (std::size_t k = 0; k < quote_.terms.notes.size(); ++k)
      add(quote_.terms.notes[k], prefix + std::to_string(k));
    for (std::size_t k = 0; k < quote_.draft.client_notes.size(); ++k)
      add(quote_.draft.client_notes[k], "draft.client_notes." + std::to_string(k));
    return notes;
  }

  void notes() {
    auto notes = note_entries();
    // An interactive page keeps the section even without notes, so the element that carries
    // data-list is there.
    if (notes.empty() && !interactive()) return;
    out_.open_class("section", "pq-section");
    out_.open("h2").text(L[label::notes]).close("h2");
    out_.open("ol").attr("class", "pq-list").attr("data-list", "draft.client_notes").end_start();
    for (auto& note : notes) {
      Annotation row;
      // Copied, not moved, because the same paths are moved into the value's inputs a few lines
      // down.
      row.rows = note.paths;
      out_.open("li");
      write_annotation(out_, row);
      out_.end_start();
      Annotation a;
      a.inputs = std::move(note.paths);
      value(std::move(a), note.text);
      out_.close("li");
    }
    out_.close("ol").close("section");
  }

  void signature_lines() {
    out_.element("div", "pq-sign__line", L[label::signature]);
    out_.element("div", "pq-sign__line", L[label::sign_date]);
  }

  void signatures() {
    const Supplier& s = quote_.supplier;
    out_.open_class("div", "pq-sign");
    out_.open_class("div", "pq-sign__box");
    out_.element("div", "pq-sign__who", L[label::supplier]);
    out_.open_class("div", "pq-sign__org");
    input("pricing.supplier.name", s.name);
    out_.close("div");
    out_.open_class("div", "pq-fact");
    out_.open("b").text(L[label::tax_id]).close("b");
    input("pricing.supplier.tax_id", s.tax_id);
    out_.close("div");
    // One of the two is enough for the line. shown() is not used, so an interactive page without
    // bank details has no line either.
    if (!is_blank(s.bank) || !is_blank(s.bank_account)) {
      out_.open_class("div", "pq-fact");
      out_.open("b").text(L[label::bank]).close("b");
      input("pricing.supplier.bank", s.bank);
      out_.text(" ");
      input("pricing.supplier.bank_account", s.bank_account);
      out_.close("div");
    }
    signature_lines();
    out_.close("div");

    out_.open_class("div", "pq-sign__box");
    out_.element("div", "pq-sign__who", L[label::buyer]);
    out_.open_class("div", "pq-sign__org");
    // Filled from the draft's customer: a blank company becomes a clickable slot in an interactive
    // page and an empty space to write in otherwise.
    input("draft.customer.company", quote_.draft.customer.company);
    out_.close("div");
    signature_lines();
    out_.close("div");
    out_.close("div");
  }

  void footer() {
    out_.open_class("footer", "pq-foot");
    // Number and supplier name are plain text here, without annotations, so they cannot be edited
    // from the footer.
    out_.open("span").text(quote_.number).close("span");
    out_.open("span").text(quote_.supplier.name).close("span");
    out_.close("footer");
  }

  const Quote& quote_;
  RenderContext context_;
  const Labels& L;
  html::Builder out_;
  BlockCache* blocks_;
};

}  // namespace

// `blocks` may be null, and then every row is written. Otherwise the caller has to have called
// begin() with this quote's keys, since only finish() is called here. The keys do not record
// whether the page is interactive, so a cache belongs to interactive renders alone. The page's
// size becomes the next render's reservation.
std::string render_client(const Quote& quote, bool interactive, html::Form form,
                          BlockCache* blocks) {
  std::string page = ClientDocument(quote, interactive, form, blocks).render();
  if (blocks) blocks->finish(page.size());
  return page;
}

}  // namespace corvane::quote
