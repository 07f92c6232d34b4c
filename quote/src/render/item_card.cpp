// The cost card of one item: its head, risks and points to confirm, a row for every sheet
// part and process line of the draft (costed or not, so that the editor can show their
// issues on them), its bought lines and the roll-up of its unit cost and price.

#include <cmath>
#include <string>

#include "display.hpp"
#include "explain.hpp"
#include "internal_labels.hpp"
#include "internal_parts.hpp"
#include "preview/price_item.hpp"
#include "text.hpp"

namespace corvane::quote {
namespace {

namespace il = internal_label;
using render_text::is_blank;

// Pads without cutting: index 0 is passed in as 1 and becomes "01", while 100 stays "100".
std::string two_digits(std::size_t n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// Adds the enum's value to the first label, so the enumerators and the labels simple, normal and
// complex must keep the same order with no gap between them, in both languages.
std::size_t complexity_label(Complexity c) { return il::simple + static_cast<std::size_t>(c); }

// The word for a confidence or note level: 高 / 中 / 低, high / medium / low.
std::size_t level_word(Level level) {
  // A level other than high and medium takes the third word, so Level::none would also read as
  // low.
  return il::confidence_high + (level == Level::high ? 0 : level == Level::medium ? 1 : 2);
}

// Holds references and a pointer into the quote, so the quote must outlive the card and keep its
// lists unchanged while it is drawn. The index must be valid for draft.items, where it is not
// checked. The priced lines are checked: an item without one gets a null line_ and is still drawn,
// with missing marks or default amounts in place of its costs.
class ItemCard : DocumentWriter {
 public:
  ItemCard(html::Builder& out, const RenderContext& context, const Quote& quote, std::size_t i)
      : DocumentWriter(out, context, quote),
        i_(i),
        item_(quote.draft.items[i]),
        line_(i < quote.lines.size() ? &quote.lines[i] : nullptr) {}

  void render() {
    out_.open("section");
    Level risk = line_ ? line_->risk : Level::none;
    switch (risk) {
      case Level::high: out_.attr("class", "pq-card pq-card--high"); break;
      case Level::medium: out_.attr("class", "pq-card pq-card--medium"); break;
      case Level::low: out_.attr("class", "pq-card pq-card--low"); break;
      case Level::none: out_.attr("class", "pq-card"); break;
    }
    row_open(path_of({"draft.items.", i_}), i_);
    out_.end_start();
    head();
    // Also shown when there is no priced line at all. The sections below are still drawn, so the
    // inputs that need correcting stay within reach.
    if (!ok()) out_.element("p", "pq-note pq-warn", L[il::item_has_errors]);
    risks();
    sheet_parts();
    processes();
    bought(true);
    bought(false);
    roll_up();
    out_.close("section");
  }

 private:
  bool ok() const { return line_ && line_->ok; }
  // Path of a value in the priced line, for computed output; ip below gives the path of a draft
  // field, for input. Swapping them would present a result as an editable field.
  template <class... Rest>
  std::string lp(const Rest&... rest) const {
    return line_path(i_, rest...);
  }
  template <class... Rest>
  std::string ip(const Rest&... rest) const {
    return item_path(i_, rest...);
  }
  // The editor draws blank fields too, as they would otherwise have no place to be filled in.
  bool shown(std::string_view text) const { return interactive() || !is_blank(text); }

  void head() {
    out_.open_class("div", "pq-card__head");
    out_.open("div").end_start();
    out_.element("span", "pq-card__no", two_digits(i_ + 1));
    out_.text(" ");
    out_.open("b").end_start();
    input(ip("name"), item_.name);
    out_.close("b");
    out_.open_class("div", "pq-card__meta");
    // Set once a field is shown, so that a separator stands only between two shown parts. With
    // just spec and finish filled in, a document that isn't interactive reads: spec · finish · ×
    // quantity.
    bool any = false;
    const std::pair<std::string_view, const std::string*> meta[] = {
        {"drawing_no", &item_.drawing_no},
        {"spec", &item_.spec},
        {"material", &item_.material},
        {"finish", &item_.finish}};
    for (const auto& [field, text] : meta) {
      if (!shown(*text)) continue;
      if (any) out_.raw("<span class=\"pq-sep\">·</span>");
      input(ip(field), *text);
      any = true;
    }
    if (any) out_.raw("<span class=\"pq-sep\">·</span>");
    out_.text("× ");
    input(ip("quantity"), number_display(item_.quantity));
    if (shown(item_.unit)) {
      out_.text(" ");
      input(ip("unit"), item_.unit);
    }
    out_.close("div");
    out_.close("div");

    out_.open("div").end_start();
    out_.open_class("span", "pq-confidence").text(L[il::confidence]).text(" ");
    // The confidence is free text: a recognised level is translated, and other wording is shown as
    // it was written.
    auto level = risk_level_of(item_.confidence);
    std::string_view text = item_.confidence;
    if (level) text = L[level_word(*level)];
    input(ip("confidence"), text);
    out_.close("span");
    Level risk = line_ ? line_->risk : Level::none;
    out_.open("span");
    switch (risk) {
      case Level::high: out_.attr("class", "pq-risk pq-risk--high"); break;
      case Level::medium: out_.attr("class", "pq-risk pq-risk--medium"); break;
      case Level::low: out_.attr("class", "pq-risk pq-risk--low"); break;
      case Level::none: out_.attr("class", "pq-risk pq-risk--none"); break;
    }
    out_.end_start();
    // Counts down from the high label, so Level must run from none = 0 to high = 3 and the labels
    // from high risk to well defined. High gives offset 0, medium 1, low 2 and none 3, which is
    // also what an item without a line gets.
    value(Annotation::output(lp("risk")), L[il::high_risk + (3 - static_cast<std::size_t>(risk))]);
    out_.close("span");
    if (item_.price_excl_tax) out_.element("span", "pq-risk pq-manual", L[il::hand_price]);
    out_.close("div");
    out_.close("div");
  }

  void risks() {
    bool has_risks = !item_.risks.empty(), has_confirm = !item_.confirm.empty();
    // Testing ok() first guards against a null line and leaves out the share for an item with
    // errors. The warnings need only a line, so they also appear on an item that failed.
    bool estimated_cost = ok() && line_->uncertain_cost > 0;
    bool warnings = line_ && !line_->warnings.empty();
    // With nothing to say the block is left out, except in the editor, which draws both lists even
    // when empty so that entries can be added.
    if (!interactive() && !has_risks && !has_confirm && !estimated_cost && !warnings) return;
    out_.open_class("div", "pq-card__risks");
    if (interactive() || has_risks) {
      heading("h4", label::risk_notes);
      out_.open("ul").attr("class", "pq-risk-notes");
      list_attr(ip("risks"));
      out_.end_start();
      for (std::size_t k = 0; k < item_.risks.size(); ++k) risk_note(k);
      out_.close("ul");
    }
    if (interactive() || has_confirm) {
      heading("h4", label::to_confirm);
      out_.open("ol").attr("class", "pq-list");
      list_attr(ip("confirm"));
      out_.end_start();
      for (std::size_t k = 0; k < item_.confirm.size(); ++k) {
        out_.open("li");
        row_open(ip("confirm.", k));
        out_.end_start();
        input(ip("confirm.", k), item_.confirm[k]);
        out_.close("li");
      }
      out_.close("ol");
    }
    if (estimated_cost) {
      std::string names;
      for (const auto& name : line_->assumed) {
        if (!names.empty()) names += L.english ? ", " : "、";
        names += name;
      }
      std::string_view sentence = L[il::estimated_names];
      out_.open_class("p", "pq-assumed");
      // The sentence is cut at its two markers, each 7 characters long, to put annotated values
      // between the pieces. Both must be present, {share} before {names}, in every language. For
      // "{share} of the cost is estimated: {names}", share is 0 and list is 34, so the middle
      // piece is the 27 characters from position 7.
      std::size_t share = sentence.find("{share}"), list = sentence.find("{names}");
      out_.text(sentence.substr(0, share));
      percent(lp("uncertain_share"), line_->uncertain_share);
      out_.text(sentence.substr(share + 7, list - share - 7));
      value(Annotation::output(lp("assumed")), names);
      out_.text(sentence.substr(list + 7));
      out_.close("p");
    }
    if (warnings) {
      out_.open_class("p", "pq-note pq-warn").text(L[il::check]);
      for (std::size_t k = 0; k < line_->warnings.size(); ++k) {
        if (k) out_.text(L.english ? "; " : "；");
        out_.text(L.english ? line_->warnings[k].en : line_->warnings[k].zh);
      }
      out_.close("p");
    }
    out_.close("div");
  }

  // The level of a note is free text: only one of the three levels becomes a class.
  void risk_note(std::size_t k) {
    const Risk& risk = item_.risks[k];
    auto level = risk_level_of(risk.level);
    out_.open("li");
    if (level == Level::high)
      out_.attr("class", "pq-note--high");
    else if (level == Level::medium)
      out_.attr("class", "pq-note--medium");
    else if (level == Level::low)
      out_.attr("class", "pq-note--low");
    row_open(ip("risks.", k));
    out_.end_start();
    std::string_view title = level ? L[level_word(*level)] : std::string_view(risk.level);
    out_.open("span").attr("class", "pq-dot").attr("title", title).close("span");
    input(ip("risks.", k, ".note"), risk.note);
    out_.close("li");
  }

  // Searches by the draft index stored in each cost, because the two lists need not line up. If
  // only parts 0 and 2 are costed, j = 2 is found at index 1. The index is meant for building
  // paths into the priced line and has a meaning only when the result isn't null.
  const PartCost* part_cost(std::size_t j, std::size_t& index) const {
    if (!line_) return nullptr;
    for (index = 0; index < line_->parts.size(); ++index)
      if (line_->parts[index].part == j) return &line_->parts[index];
    return nullptr;
  }

  void missing_cell() { out_.open_class("td", "pq-r pq-num").text(kMissing).close("td"); }

  void sheet_parts() {
    if (!interactive() && item_.sheet_parts.empty()) return;
    heading("h4", il::sheet_parts);
    out_.open("table").attr("class", "pq-table pq-dense").end_start();
    // Nine columns: the colspan of 8 in the foot, the colspan of 9 in measures() and the cells of
    // sheet_part() all rest on this count and must change with it.
    thead({{label::part},
           {label::material},
           {il::thickness, true},
           {il::blank, true},
           {il::pieces, true},
           {il::unit_weight, true},
           {il::weight, true},
           {il::price_per_kg, true},
           {il::material_cost, true}});
    out_.open("tbody");
    list_attr(ip("sheet_parts"));
    out_.end_start();
    for (std::size_t j = 0; j < item_.sheet_parts.size(); ++j) sheet_part(j);
    out_.close("tbody");
    out_.raw("<tfoot><tr>");
    out_.open("td").attr("colspan", "8").text(L[il::subtotal]).close("td");
    out_.open_class("td", "pq-r pq-num");
    money(lp("material_cost"), line_ ? line_->material_cost : 0);
    out_.close("td");
    out_.raw("</tr></tfoot></table>");
  }

  void sheet_part(std::size_t j) {
    const SheetPart& part = item_.sheet_parts[j];
    std::size_t n = 0;
    const PartCost* cost = part_cost(j, n);
    const auto at = [&](std::string_view field) { return ip("sheet_parts.", j, ".", field); };
    // Uses n, the position of the cost, where the lambda above uses j, the position in the draft.
    // Call it only where cost is known to be set, as n is no valid index otherwise.
    const auto costed = [&](std::string_view field) { return lp("parts.", n, ".", field); };
    out_.open("tr");
    row_open(ip("sheet_parts.", j));
    out_.end_start();
    out_.open("td").end_start();
    input(at("name"), part.name);
    if (part.assumed) out_.text(" ").element("span", "pq-est", L[il::est]);
    out_.close("td");
    out_.open("td").end_start();
    input(at("material"), part.material);
    out_.close("td");
    out_.open_class("td", "pq-r pq-num");
    input(at("thickness_mm"), number_display(part.thickness_mm));
    out_.close("td");
    out_.open_class("td", "pq-r pq-num");
    // A given weight takes the place of the blank size, so the cell is then left empty but still
    // written to keep the columns aligned.
    if (!part.weight_kg) {
      input(at("length_mm"), number_display(part.length_mm));
      out_.text(" × ");
      input(at("width_mm"), number_display(part.width_mm));
    }
    out_.close("td");
    out_.open_class("td", "pq-r pq-num");
    input(at("qty"), number_display(part.qty));
    out_.close("td");
    out_.open_class("td", "pq-r pq-num");
    // A given weight is an editable input, a weight from the costing is an output, and a part with
    // neither shows the missing mark. A given weight that isn't finite shows that mark too, but
    // stays an input.
    if (part.weight_kg) {
      input(at("weight_kg"), std::isfinite(*part.weight_kg) ? number_display(*part.weight_kg)
                                                            : std::string(kMissing));
    } else if (cost) {
      number(costed("unit_weight_kg"), cost->unit_weight_kg);
    } else {
      out_.text(kMissing);
    }
    out_.close("td");
    if (cost) {
      out_.open_class("td", "pq-r pq-num");
      number(costed("weight_kg"), cost->weight_kg);
      out_.close("td");
      out_.open_class("td", "pq-r pq-num");
      Annotation price = Annotation::output(costed("price_per_kg"));
      // The part's own price is named as a source only when it is set; otherwise the price used
      // did not come from this part.
      if (part.price_per_kg) price.inputs.push_back(at("price_per_kg"));
      value(std::move(price), money_display(cost->price_per_kg));
      out_.close("td");
      out_.open_class("td", "pq-r pq-num");
      money(costed("cost"), cost->cost);
      out_.close("td");
    } else {
      missing_cell();
      missing_cell();
      missing_cell();
    }
    out_.close("tr");
    measures(part, j);
  }

  // The cutting and bending inputs of a part, and its own density, on a row under it.
  void measures(const SheetPart& part, std::size_t j) {
    const auto at = [&](std::string_view field) { return ip("sheet_parts.", j, ".", field); };
    // In the editor, empty cutting and bending fields are offered only to a part without a given
    // weight. Values already present are shown either way: a part with a weight and 4 pierces gets
    // a row with the pierces alone, if its bend level is normal and it has no density.
    const bool blank = !part.weight_kg;
    struct Measure {
      std::size_t label;
      std::string_view field;
      std::optional<double> value;
    };
    const Measure list[] = {{il::cut_length, "cut_m", part.cut_m},
                            {il::pierces, "pierces", part.pierces},
                            {il::bends, "bends", part.bends}};
    bool any = false;
    // Opens the row at the first measure shown and does nothing on later calls, so a part without
    // measures leaves no empty row. Call it before writing a measure; the closing tags at the end
    // depend on the same flag.
    auto start = [&] {
      if (any) return;
      any = true;
      out_.open("tr").attr("class", "pq-measures").end_start();
      out_.open("td").attr("colspan", "9").end_start();
    };
    for (const auto& m : list) {
      if (!m.value && !(interactive() && blank)) continue;
      start();
      out_.open_class("span", "pq-measure").text(L[m.label]).text(" ");
      input(at(m.field),
            m.value && std::isfinite(*m.value) ? number_display(*m.value) : std::string());
      out_.close("span");
    }
    if (part.bend_level != Complexity::normal || (interactive() && blank)) {
      start();
      out_.open_class("span", "pq-measure").text(L[il::bend_level]).text(" ");
      input(at("bend_level"), L[complexity_label(part.bend_level)]);
      out_.close("span");
    }
    if (part.density) {
      start();
      out_.open_class("span", "pq-measure").text(L[il::density]).text(" ");
      input(at("density"),
            std::isfinite(*part.density) ? number_display(*part.density) : std::string(kMissing));
      out_.close("span");
    }
    if (any) out_.raw("</td></tr>");
  }

  // The cost of draft line k. Engine-made lines follow the item's own lines in the draft, one
  // for each engine-made cost in order, and are matched by that order.
  const ProcessCost* process_cost(std::size_t k, std::size_t& index) const {
    if (!line_) return nullptr;
    const auto& draft = item_.processes;
    // The item's own lines are found by the draft index kept in the cost, so one without a cost
    // doesn't shift the match of the others.
    if (!draft[k].computed) {
      for (index = 0; index < line_->processes.size(); ++index)
        if (line_->processes[index].line == k) return &line_->processes[index];
      return nullptr;
    }
    // Counts the engine-made lines before k, then steps over as many engine-made costs. With two
    // own lines, two engine-made ones and k = 3, before is 1: the first engine-made cost takes it
    // to 0 and the second is returned. If the costs run out, the line counts as not costed.
    std::size_t before = 0;
    for (std::size_t j = 0; j < k; ++j) before += draft[j].computed ? 1 : 0;
    for (index = 0; index < line_->processes.size(); ++index) {
      if (!line_->processes[index].computed) continue;
      if (before == 0) return &line_->processes[index];
      --before;
    }
    return nullptr;
  }

  // The input that hand-set hours of a process cost come from.
  std::string hand_input(const ProcessCost& pc, std::size_t k) const {
    // Hand hours for an engine-made line of a part are kept on the part, not on the process line.
    // The library index is checked before use; when it is absent or out of range, the field for
    // bending is named.
    if (pc.computed && pc.part) {
      bool cutting = pc.std && *pc.std < quote_.pricing.processes.size() &&
                     quote_.pricing.processes[*pc.std].method == Method::cut;
      return ip("sheet_parts.", *pc.part, cutting ? ".hand_cut_hours" : ".hand_bend_hours");
    }
    return ip("processes.", k, ".hand_hours");
  }

  void processes() {
    if (!interactive() && item_.processes.empty()) return;
    heading("h4", il::evaluated_hours);
    out_.open("table").attr("class", "pq-table pq-dense pq-hours").end_start();
    thead({{label::process},
           {il::formula_or_basis},
           {il::hours, true},
           {il::rate, true},
           {il::amount, true}});
    out_.open("tbody");
    list_attr(ip("processes"));
    out_.end_start();
    for (std::size_t k = 0; k < item_.processes.size(); ++k) process(k);
    out_.close("tbody");
    out_.raw("<tfoot><tr>");
    out_.open("td").attr("colspan", "2").end_start();
    number(lp("evaluated_hours"), line_ ? line_->evaluated_hours : 0);
    out_.text(" × (1 + ").text(L[il::extra_hours]).text(" ");
    // This rate belongs to the whole quotation, as its path has no item index, so an edit made on
    // one card concerns every item.
    percent_input("pricing.labor_redundancy", quote_.rates.labor_redundancy);
    out_.text(")").close("td");
    out_.open_class("td", "pq-r pq-num");
    number(lp("hours"), line_ ? line_->hours : 0);
    out_.close("td");
    out_.element("td", "pq-r", "");
    out_.open_class("td", "pq-r pq-num");
    money(lp("labor_cost"), line_ ? line_->labor_cost : 0);
    out_.close("td");
    out_.raw("</tr></tfoot></table>");
  }

  void process(std::size_t k) {
    const Process& p = item_.processes[k];
    std::size_t n = 0;
    const ProcessCost* pc = process_cost(k, n);
    // Adds no dot, unlike the lambda of that name in sheet_part(), so the fields passed to it
    // start with one.
    const auto at = [&](std::string_view field) { return ip("processes.", k, field); };
    const auto costed = [&](std::string_view field) { return lp("processes.", n, ".", field); };
    out_.open("tr");
    row_open(ip("processes.", k));
    out_.end_start();

    out_.open("td").end_start();
    if (p.computed)
      out_.text(pc ? std::string_view(pc->name) : std::string_view(p.process));
    else
      input(at(".process"), p.process);
    if (p.assumed) out_.text(" ").element("span", "pq-est", L[il::est]);
    out_.close("td");

    out_.open("td").end_start();
    // A formula takes precedence over the written basis. Segments with a path become inputs, so
    // its numbers can be edited in place. An engine-made line without a formula leaves the cell
    // empty.
    if (pc && !pc->formula_segments.empty()) {
      for (const FormulaSegment& s : pc->formula_segments) {
        if (s.path)
          input(*s.path, s.text);
        else
          out_.text(s.text);
      }
    } else if (!p.computed) {
      input(at(".basis"), p.basis);
    }
    out_.close("td");

    out_.open_class("td", "pq-r pq-num");
    if (!pc) {
      out_.text(kMissing);
    } else if (pc->hand) {
      // Hand-set hours are the ones shown, while computed carries the engine's own figure along so
      // that the two can be compared.
      Annotation a = Annotation::output(costed("hours"));
      a.hand = true;
      a.hand_input = hand_input(*pc, k);
      a.inputs.push_back(a.hand_input);
      a.computed = number_display(pc->computed_hours);
      out_.open_class("span", "pq-hand");
      value(std::move(a), number_display(pc->hours));
      out_.close("span");
    } else {
      Annotation a = Annotation::output(costed("hours"));
      // Without a formula, an item's own line takes its hours from the draft, so that field is
      // named as the source.
      if (pc->formula_segments.empty() && !p.computed) a.inputs.push_back(at(".hours"));
      value(std::move(a), number_display(pc->hours));
      // Hours set by hand on a line priced by its hours don't count.
      if (!p.computed && p.hand_hours) {
        out_.text(" ");
        out_.open_class("span", "pq-ignored");
        input(at(".hand_hours"),
              std::isfinite(*p.hand_hours) ? number_display(*p.hand_hours) : std::string(kMissing));
        out_.close("span");
      }
    }
    out_.close("td");
    if (pc) {
      out_.open_class("td", "pq-r pq-num");
      money(costed("rate"), pc->rate);
      out_.close("td");
      out_.open_class("td", "pq-r pq-num");
      money(costed("cost"), pc->cost);
      out_.close("td");
    } else {
      missing_cell();
      missing_cell();
    }
    out_.close("tr");
  }

  void bought(bool purchased) {
    // One flag selects the list, the path segment and the title. They must stay in step, or an
    // input of one table would carry the path of the other.
    const auto& list = purchased ? item_.purchased : item_.outsourced;
    if (!interactive() && list.empty()) return;
    const std::string_view field = purchased ? "purchased" : "outsourced";
    const std::size_t title = purchased ? label::purchased : label::outsourced;
    heading("h4", title);
    out_.open("table").attr("class", "pq-table pq-dense").end_start();
    thead({{title}, {label::spec}, {il::pieces, true}, {il::unit_cost, true}, {il::amount, true}});
    out_.open("tbody");
    list_attr(ip(field));
    out_.end_start();
    for (std::size_t m = 0; m < list.size(); ++m) {
      const Bought& b = list[m];
      const auto at = [&](std::string_view rest) { return ip(field, ".", m, rest); };
      out_.open("tr");
      row_open(ip(field, ".", m));
      out_.end_start();
      out_.open("td").end_start();
      input(at(".name"), b.name);
      if (bought_is_estimated(b)) out_.text(" ").element("span", "pq-est", L[il::est]);
      out_.close("td");
      out_.open("td").end_start();
      input(at(".spec"), b.spec);
      out_.close("td");
      out_.open_class("td", "pq-r pq-num");
      input(at(".qty"), number_display(b.qty));
      if (shown(b.unit)) {
        out_.text(" ");
        input(at(".unit"), b.unit);
      }
      out_.close("td");
      out_.open_class("td", "pq-r pq-num");
      input(at(".unit_cost"), money_display(b.unit_cost));
      out_.close("td");
      out_.open_class("td", "pq-r pq-num");
      // Worked out here and written as plain text: 4 pieces at 2.50 give 10. The surcharge that
      // the printed formulas apply to bought lines isn't included, so the rows need not add up to
      // the roll-up.
      out_.text(ok() ? money_display(b.qty * b.unit_cost) : std::string(kMissing));
      out_.close("td");
      out_.close("tr");
    }
    out_.close("tbody").close("table");
  }

  // Leaves the dd element open so that the caller can add text after the amount; every caller must
  // close it. The amount has to be the value that field names in the priced line.
  void roll_row(std::size_t label_index, std::string_view field, double amount,
                bool strong = false) {
    out_.open("dt");
    if (strong) out_.attr("class", "pq-roll__strong");
    out_.text(L[label_index]).close("dt");
    out_.open("dd");
    if (strong)
      out_.attr("class", "pq-roll__strong pq-num");
    else
      out_.attr("class", "pq-num");
    money(lp(field), amount);
  }

  void roll_up() {
    // Used when there is no line, so that the rows below need no null checks. It is static, as l
    // refers to it throughout the method.
    static const Line kEmpty{};
    const Line& l = line_ ? *line_ : kEmpty;
    heading("h3", il::roll_up);
    out_.open_class("dl", "pq-roll");
    roll_row(il::material_cost, "material_cost", l.material_cost);
    out_.close("dd");
    roll_row(il::labour, "labor_cost", l.labor_cost);
    out_.text(" (").text(L[il::at_each_rate]).text(", ");
    number(lp("hours"), l.hours);
    out_.text(" h)").close("dd");
    roll_row(il::overhead, "overhead_cost", l.overhead_cost);
    out_.close("dd");
    roll_row(label::purchased, "purchased_cost", l.purchased_cost);
    out_.close("dd");
    roll_row(label::outsourced, "outsourced_cost", l.outsourced_cost);
    out_.close("dd");
    roll_row(il::subtotal, "subtotal", l.subtotal);
    out_.close("dd");
    roll_row(il::packaging_cost, "packaging_cost", l.packaging_cost);
    out_.close("dd");
    roll_row(il::logistics_cost, "logistics_cost", l.logistics_cost);
    out_.close("dd");
    roll_row(il::production_cost, "production_cost", l.production_cost, true);
    out_.close("dd");
    roll_row(il::gross_profit, "gross_profit", l.gross_profit);
    out_.text(" · ").text(L[il::gross_margin]).text(" ");
    percent(lp("margin"), line_margin(l));
    out_.close("dd");
    // The model's price is listed even when a hand price overrides it, so the effect of the
    // override stays visible.
    roll_row(il::model_price, "computed_price", l.computed_price);
    if (ok() && l.raised_to_minimum) out_.text(" · ").text(L[il::min_price]);
    out_.close("dd");
    if (item_.price_excl_tax) {
      out_.open("dt").text(L[il::hand_price]).close("dt");
      out_.open_class("dd", "pq-num");
      // This row and the unit price below point at the same output and the same draft field. Only
      // this one is marked as set by hand, and it carries the model's price for comparison.
      Annotation a = Annotation::output(lp("price_excl_tax"));
      a.set = ip("price_excl_tax");
      a.hand = true;
      a.hand_input = ip("price_excl_tax");
      a.inputs.push_back(a.hand_input);
      a.computed = line_ ? money_display(l.computed_price) : std::string(kMissing);
      value(std::move(a), std::isfinite(*item_.price_excl_tax)
                              ? money_display(*item_.price_excl_tax)
                              : std::string(kMissing));
      out_.close("dd");
    }
    out_.open("dt").text(L[label::unit_excl]).close("dt");
    out_.open_class("dd", "pq-num");
    Annotation excl = Annotation::output(lp("price_excl_tax"));
    excl.set = ip("price_excl_tax");
    value(std::move(excl), money_display(l.price_excl_tax));
    out_.close("dd");
    out_.open("dt").text(L[label::unit_incl]).close("dt");
    out_.open_class("dd", "pq-num");
    // The price with tax has its own output path, but set names the same draft field as the price
    // without tax. The incl flag is what tells the two apart when a value is to be written back.
    Annotation incl = Annotation::output(lp("price_incl_tax"));
    incl.set = ip("price_excl_tax");
    incl.incl = true;
    value(std::move(incl), money_display(l.price_incl_tax));
    out_.close("dd");
    roll_row(label::amount_incl, "total_incl_tax", l.total_incl_tax, true);
    out_.close("dd");
    out_.close("dl");
  }

  std::size_t i_;
  const Item& item_;
  // Null when the quote has no line at this index. A line can also exist with ok false, so a null
  // check alone doesn't mean that the item was costed without errors.
  const Line* line_;
};

}  // namespace

void render_item_card(html::Builder& out, const RenderContext& context, const Quote& quote,
                      std::size_t i) {
  ItemCard(out, context, quote, i).render();
}

}  // namespace corvane::quote
