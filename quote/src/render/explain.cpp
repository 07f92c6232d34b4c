/*
 * Answers a path such as line.0.subtotal with the worked expression behind that figure and the
 * paths of its operands. FigureExplainer splits the path, checks that the figure exists in this
 * quote, and passes it to the builder for item lines, process hours, totals or stock sheets. The
 * builders mainly format results already held by the Quote; Expr gathers the text and the input
 * paths side by side, and its equals() finishes them. A path that is unknown or out of range gives
 * nullopt. The explainer keeps references to the quote and the labels, so both must outlive it.
 */
#include "explain.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "display.hpp"
#include "internal_labels.hpp"
#include "internal_parts.hpp"
#include "lib/text_buffer.hpp"

namespace corvane::quote {
namespace {

namespace il = internal_label;

std::string money(double x) { return money_display(x); }
std::string number(double x) { return number_display(x); }

// An expression being written: operands "<label> <value>" with the paths they come from,
// in buffers that append inline (the standard string's appends are calls in WebAssembly).
class Expr {
 public:
  // Adds connecting text such as " × " without an input path; like operand(), it returns the Expr
  // so that calls chain.
  Expr& text(std::string_view t) {
    make_room();
    text_ += t;
    return *this;
  }
  Expr& operand(std::string_view label, std::string_view value, std::string_view path) {
    make_room();
    // An empty label must not leave a space in front of the value.
    if (!label.empty()) {
      text_ += label;
      text_ += ' ';
    }
    text_ += value;
    // An empty path shows the value without listing an input. Paths are separated by spaces, so a
    // path must not contain one.
    if (!path.empty() && !repeats(path)) {
      if (!inputs_.empty()) inputs_ += ' ';
      inputs_ += path;
    }
    return *this;
  }
  bool empty() const { return text_.empty(); }

  // "<figure> = <expression> = <result>", or "<figure> = <result>" when the expression is
  // empty or the result itself.
  Explanation equals(std::string_view figure, std::string_view result) && {
    // Without operands the text shrinks to "<figure> = <result>". The same holds for a single
    // unlabelled operand equal to the result: hours entered as 2 would otherwise read "= 2 = 2".
    const bool worked = !text_.empty() && text_.view() != result;
    TextBuffer out;
    // Each " = " takes three bytes, so this is the exact final length.
    out.reserve(figure.size() + 3 + (worked ? text_.size() + 3 : 0) + result.size());
    out += figure;
    out += " = ";
    if (worked) {
      out += text_.view();
      out += " = ";
    }
    out += result;
    // The buffers are handed over here, so the Expr is finished; the && qualifier makes callers
    // write std::move(e) to say so.
    return {out.take(), inputs_.take()};
  }

 private:
  // A rate or library value listed already (a line's direct labour uses the labour rate once
  // per process). Other operands come once each.
  bool repeats(std::string_view path) const {
    if (path.substr(0, 8) != "pricing.") return false;
    std::string_view all = inputs_.view();
    for (std::size_t at = all.find(path); at != std::string_view::npos; at = all.find(path, at + 1)) {
      std::size_t end = at + path.size();
      // A match counts only when it fills a whole entry, so a path that is the beginning of a
      // longer one is not taken for it. In "pricing.labor_redundancy pricing.labor_rate" the path
      // pricing.labor_rate is found at 25, after a space, and ends at 43, the end of the text.
      if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' ')) return true;
    }
    return false;
  }

  // An expression runs to some hundred bytes and a few operands: room is made at once.
  void make_room() {
    if (!text_.empty()) return;
    text_.reserve(160);
    inputs_.reserve(160);
  }

  TextBuffer text_;
  TextBuffer inputs_;  // the operands' paths, separated by spaces
};

// The segments of a figure's path. Figures with explanations have at most five; a longer
// path keeps its count but not its segments beyond the fifth.
struct Path {
  // Five is the length of the longest path explained, as in line.0.processes.2.hours.
  static constexpr std::size_t kKept = 5;
  std::array<std::string_view, kKept> parts;
  // Segments that are not kept still count, so a path of seven has size 7 and fails the exact size
  // tests instead of passing for its first five.
  std::size_t size = 0;

  // A missing segment reads as empty, so comparisons need no length test first.
  std::string_view operator[](std::size_t at) const { return at < kKept ? parts[at] : ""; }
  // The whole segment must be a decimal number: "12" gives 12, while "12a", "-1", an empty segment
  // or a number too large for size_t gives nullopt.
  std::optional<std::size_t> index(std::size_t at) const {
    if (at >= size || at >= kKept) return std::nullopt;
    std::size_t n = 0;
    auto s = parts[at];
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
  }
};

// "totals.margin" has its dot at 6, so the parts are "totals" and, from 7 on, "margin", with size
// 2. An empty path gives one empty segment. The parts are views into the caller's text, which must
// stay alive while the Path is used.
Path split(std::string_view path) {
  Path p;
  std::size_t at = 0;
  while (true) {
    std::size_t dot = path.find('.', at);
    if (p.size < Path::kKept)
      p.parts[p.size] = path.substr(at, dot == std::string_view::npos ? dot : dot - at);
    ++p.size;
    if (dot == std::string_view::npos) return p;
    at = dot + 1;
  }
}

// A quantity that is NaN, infinite, zero or negative counts as 0, so it adds nothing to a sum and
// cannot turn the sum into NaN.
double order_quantity(const Item& item) {
  return std::isfinite(item.quantity) && item.quantity > 0 ? item.quantity : 0;
}

class FigureExplainer {
 public:
  FigureExplainer(const Quote& q, const Labels& labels) : q_(q), L(labels) {}

  // Chooses by the first segment and the exact number of segments; a path of no known shape falls
  // through to nullopt.
  std::optional<Explanation> operator()(std::string_view derived) const {
    Path p = split(derived);
    if (p[0] == "line") {
      auto i = p.index(1);
      // The index is checked against the lines and the draft items, because line_figure reads both
      // at the same position.
      if (!i || *i >= q_.lines.size() || *i >= q_.draft.items.size() || !q_.lines[*i].ok)
        return std::nullopt;
      if (p.size == 3) return line_figure(*i, p[2]);
      // For line.1.processes.0.hours the item index is 1 and the process index 0, each checked
      // before use.
      if (p.size == 5 && p[2] == "processes" && p[4] == "hours") {
        auto n = p.index(3);
        if (n && *n < q_.lines[*i].processes.size()) return process_hours(*i, *n);
      }
      return std::nullopt;
    }
    if (p[0] == "totals" && p.size == 2) {
      if (!q_.complete) return std::nullopt;
      return total(p[1]);
    }
    // purchase.stock.2.sheets asks for the stock line at index 2; like the totals, it needs a
    // complete quotation.
    if (p.size == 4 && p[0] == "purchase" && p[1] == "stock" && p[3] == "sheets") {
      auto k = p.index(2);
      if (q_.complete && k && *k < q_.purchase.stock.size()) return stock_sheets(*k);
    }
    return std::nullopt;
  }

 private:
  std::string pct(double x) const { return percent_text(x); }

  // Builds the expression for one figure of an item; the caller has checked that i is in range and
  // the line is ok. Most results are read from the Line, so the text shows the priced figure. The
  // model price, the margin and the two combined sums (labor_and_overhead, bought) are worked out
  // here.
  std::optional<Explanation> line_figure(std::size_t i, std::string_view field) const {
    const Line& l = q_.lines[i];
    const Item& item = q_.draft.items[i];
    const Rates& r = q_.rates;
    // Makes paths within this same line, so an operand such as labor_cost leads to a figure that
    // can be explained in turn.
    auto lp = [&](const auto&... rest) { return line_path(i, rest...); };
    Expr e;
    if (field == "material_cost") {
      // The separator goes before each part but the first; an item without parts leaves the
      // expression empty.
      for (std::size_t n = 0; n < l.parts.size(); ++n) {
        if (n) e.text(" + ");
        e.operand(l.parts[n].name, money(l.parts[n].cost),
                  lp("parts.", n, ".cost"));
      }
      return std::move(e).equals(L[il::material_cost], money(l.material_cost));
    }
    if (field == "evaluated_hours") {
      for (std::size_t n = 0; n < l.processes.size(); ++n) {
        if (n) e.text(" + ");
        e.operand(l.processes[n].name, number(l.processes[n].hours),
                  lp("processes.", n, ".hours"));
      }
      return std::move(e).equals(L[il::evaluated_hours], number(l.evaluated_hours));
    }
    if (field == "hours") {
      // Evaluated hours of 2 and a labor_redundancy of 0.1 read as 2 × (1 + 10%), which is 2.2.
      e.operand(L[il::evaluated_hours], number(l.evaluated_hours), lp("evaluated_hours"))
          .text(" × (1 + ")
          .operand(L[il::extra_hours], pct(r.labor_redundancy), "pricing.labor_redundancy")
          .text(")");
      return std::move(e).equals(L[il::hours], number(l.hours));
    }
    if (field == "labor_cost") {
      for (std::size_t n = 0; n < l.processes.size(); ++n) {
        const ProcessCost& pc = l.processes[n];
        if (n) e.text(" + ");
        // The extra-hours percentage is written in each term, but its path is passed with the
        // first one only, which spares repeats() the search. Rate paths may differ between
        // processes, so each is passed and repeats() drops those already listed.
        e.operand(pc.name, number(pc.hours) + " h", lp("processes.", n, ".hours"))
            .text(" × (1 + ")
            .operand("", pct(r.labor_redundancy), n == 0 ? "pricing.labor_redundancy" : "")
            .text(") × ")
            .operand(L[il::rate_word], money(pc.rate), rate_path(pc));
      }
      return std::move(e).equals(L[il::labour], money(l.labor_cost));
    }
    if (field == "overhead_cost") {
      e.operand(L[il::labour], money(l.labor_cost), lp("labor_cost"))
          .text(" × ")
          .operand("", pct(r.overhead_rate), "pricing.overhead_rate");
      return std::move(e).equals(L[il::overhead], money(l.overhead_cost));
    }
    // Purchased and outsourced entries have the same shape, so one branch serves both, with list,
    // markup, path prefix and label chosen together.
    if (field == "purchased_cost" || field == "outsourced_cost") {
      bool purchased = field == "purchased_cost";
      const auto& list = purchased ? item.purchased : item.outsourced;
      double markup = purchased ? r.purchased_markup : r.outsourced_markup;
      const std::string_view prefix = purchased ? "purchased." : "outsourced.";
      // Entries can be skipped, so the index does not tell whether a term was written. If entry 0
      // is refused, entry 1 must start the expression without a " + ".
      bool first = true;
      for (std::size_t m = 0; m < list.size(); ++m) {
        const Bought& b = list[m];
        // Lines refused by the checks are not in the sum.
        if (!(std::isfinite(b.qty) && b.qty > 0) ||
            !(std::isfinite(b.unit_cost) && b.unit_cost >= 0))
          continue;
        if (!first) e.text(" + ");
        first = false;
        e.operand(b.name, number(b.qty), item_path(i, prefix, m, ".qty"))
            .text(" × ")
            .operand("", money(b.unit_cost), item_path(i, prefix, m, ".unit_cost"));
      }
      // With no entry accepted there is nothing to mark up: the expression stays empty and
      // equals() shows only the result.
      if (!first) {
        e.text(" × (1 + ")
            .operand("", pct(markup),
                     purchased ? "pricing.purchased_markup" : "pricing.outsourced_markup")
            .text(")");
      }
      return std::move(e).equals(L[purchased ? label::purchased : label::outsourced],
                                 money(purchased ? l.purchased_cost : l.outsourced_cost));
    }
    if (field == "subtotal") {
      e.operand(L[il::material_cost], money(l.material_cost), lp("material_cost"))
          .text(" + ")
          .operand(L[il::labour], money(l.labor_cost), lp("labor_cost"))
          .text(" + ")
          .operand(L[il::overhead], money(l.overhead_cost), lp("overhead_cost"))
          .text(" + ")
          .operand(L[label::purchased], money(l.purchased_cost), lp("purchased_cost"))
          .text(" + ")
          .operand(L[label::outsourced], money(l.outsourced_cost), lp("outsourced_cost"));
      return std::move(e).equals(L[il::subtotal], money(l.subtotal));
    }
    // Both rates apply to the subtotal, not one on top of the other. With a subtotal of 100 and
    // rates of 0.02 and 0.03 the costs are 2 and 3, and the production cost below comes to 105.
    if (field == "packaging_cost" || field == "logistics_cost") {
      bool packaging = field == "packaging_cost";
      e.operand(L[il::subtotal], money(l.subtotal), lp("subtotal"))
          .text(" × ")
          .operand("", pct(packaging ? r.packaging_rate : r.logistics_rate),
                   packaging ? "pricing.packaging_rate" : "pricing.logistics_rate");
      return std::move(e).equals(L[packaging ? il::packaging_cost : il::logistics_cost],
                                 money(packaging ? l.packaging_cost : l.logistics_cost));
    }
    if (field == "production_cost") {
      e.operand(L[il::subtotal], money(l.subtotal), lp("subtotal"))
          .text(" + ")
          .operand(L[il::packaging_cost], money(l.packaging_cost), lp("packaging_cost"))
          .text(" + ")
          .operand(L[il::logistics_cost], money(l.logistics_cost), lp("logistics_cost"));
      return std::move(e).equals(L[il::production_cost], money(l.production_cost));
    }
    if (field == "computed_price") {
      // The gross margin is a share of the price, not a surcharge on the cost: a cost of 70 at a
      // margin of 0.3 gives 70 ÷ 0.7 = 100. The price is worked out again here because
      // computed_price holds the minimum price once it has been raised.
      double model = round2(l.production_cost / (1 - r.gross_margin));
      e.operand(L[il::production_cost], money(l.production_cost), lp("production_cost"))
          .text(" ÷ (1 − ")
          .operand(L[il::gross_margin], pct(r.gross_margin), "pricing.gross_margin")
          .text(")");
      Explanation out = std::move(e).equals(L[il::model_price], money(model));
      // The minimum follows the model price, as in "= 100 → <label> 120", so the reader sees both,
      // and its setting joins the inputs.
      if (l.raised_to_minimum) {
        out.text += " → " + std::string(L[il::min_price]) + " " + money(l.computed_price);
        out.add_input("pricing.min_unit_price");
      }
      return out;
    }
    if (field == "price_excl_tax") {
      // A price set by hand leads to the item's own entry, any other to computed_price, whose
      // explanation carries on from there.
      if (l.manual_price)
        e.operand(L[il::hand_price], money(l.price_excl_tax), item_path(i, "price_excl_tax"));
      else
        e.operand(L[il::model_price], money(l.computed_price), lp("computed_price"));
      return std::move(e).equals(L[label::unit_excl], money(l.price_excl_tax));
    }
    if (field == "price_incl_tax") {
      e.operand(L[label::unit_excl], money(l.price_excl_tax), lp("price_excl_tax"))
          .text(" × (1 + ")
          .operand(L[label::vat], pct(r.vat_rate), "pricing.vat_rate")
          .text(")");
      return std::move(e).equals(L[label::unit_incl], money(l.price_incl_tax));
    }
    if (field == "total_excl_tax" || field == "total_incl_tax") {
      bool incl = field == "total_incl_tax";
      e.operand(L[incl ? label::unit_incl : label::unit_excl],
                money(incl ? l.price_incl_tax : l.price_excl_tax),
                lp(incl ? "price_incl_tax" : "price_excl_tax"))
          .text(" × ")
          .operand(L[label::qty], number(order_quantity(item)), item_path(i, "quantity"));
      return std::move(e).equals(L[incl ? label::amount_incl : il::amount],
                                 money(incl ? l.total_incl_tax : l.total_excl_tax));
    }
    // This is the profit on one unit; the order's profit is explained in total().
    if (field == "gross_profit") {
      e.operand(L[label::unit_excl], money(l.price_excl_tax), lp("price_excl_tax"))
          .text(" − ")
          .operand(L[il::production_cost], money(l.production_cost), lp("production_cost"));
      return std::move(e).equals(L[il::gross_profit], money(l.gross_profit));
    }
    // The result comes from line_margin so that it has the same rounding as in the documents.
    if (field == "margin") {
      e.operand(L[il::gross_profit], money(l.gross_profit), lp("gross_profit"))
          .text(" ÷ ")
          .operand(L[label::unit_excl], money(l.price_excl_tax), lp("price_excl_tax"));
      return std::move(e).equals(L[il::gross_margin], pct(line_margin(l)));
    }
    // The Line is not asked for this sum: both costs are added here, and the figure's name is
    // joined from their two labels.
    if (field == "labor_and_overhead") {
      e.operand(L[il::labour], money(l.labor_cost), lp("labor_cost"))
          .text(" + ")
          .operand(L[il::overhead], money(l.overhead_cost), lp("overhead_cost"));
      return std::move(e).equals(std::string(L[il::labour]) + " + " + std::string(L[il::overhead]),
                                 money(l.labor_cost + l.overhead_cost));
    }
    if (field == "bought") {
      e.operand(L[label::purchased], money(l.purchased_cost), lp("purchased_cost"))
          .text(" + ")
          .operand(L[label::outsourced], money(l.outsourced_cost), lp("outsourced_cost"));
      return std::move(e).equals(
          std::string(L[label::purchased]) + " + " + std::string(L[label::outsourced]),
          money(l.purchased_cost + l.outsourced_cost));
    }
    // Both costs are per unit, so the quantity plays no part in an item's share.
    if (field == "uncertain_share") {
      e.operand(L[il::estimated_cost], money(l.uncertain_cost), lp("uncertain_cost"))
          .text(" ÷ ")
          .operand(L[il::subtotal], money(l.subtotal), lp("subtotal"));
      return std::move(e).equals(L[il::estimated_share], pct(l.uncertain_share));
    }
    return std::nullopt;
  }

  // A process linked to a library entry that has its own rate points there, for example
  // pricing.processes.3.rate. Without a link, with an index beyond the library or with no rate in
  // the entry, the source is the general labour rate.
  std::string rate_path(const ProcessCost& pc) const {
    if (pc.std && *pc.std < q_.pricing.processes.size() && q_.pricing.processes[*pc.std].rate)
      return path_of({"pricing.processes.", *pc.std, ".rate"});
    return "pricing.labor_rate";
  }

  // Explains the hours of one process, either entered directly or worked out by a formula; the
  // caller has checked both indexes.
  std::optional<Explanation> process_hours(std::size_t i, std::size_t n) const {
    const ProcessCost& pc = q_.lines[i].processes[n];
    Expr e;
    if (pc.formula_segments.empty()) {
      // Hours entered as such.
      std::string path;
      // Only a process that comes from an entry of the item has a path to list; otherwise the
      // inputs stay empty.
      if (pc.line) path = item_path(i, "processes.", *pc.line, ".hours");
      e.operand("", number(pc.hours), std::move(path));
      return std::move(e).equals(L[il::hours], number(pc.hours));
    }
    // The segments already hold the formula's text and are joined as they stand, so nothing is
    // formatted or added after them. Those with a path supply the inputs.
    Explanation out{std::string(L[il::hours]) + " = ", {}};
    for (const FormulaSegment& s : pc.formula_segments) {
      out.text += s.text;
      if (s.path) out.add_input(*s.path);
    }
    return out;
  }

  std::optional<Explanation> total(std::string_view field) const {
    const Totals& t = q_.totals;
    Expr e;
    // The lines that count, each "<item name> <figure>" (× quantity where the total says so).
    auto sum = [&](std::string_view line_field, auto figure, bool times_quantity) {
      bool first = true;
      for (std::size_t i = 0; i < q_.lines.size() && i < q_.draft.items.size(); ++i) {
        if (!q_.lines[i].ok) continue;
        if (!first) e.text(" + ");
        first = false;
        e.operand(q_.draft.items[i].name, money(figure(q_.lines[i])), line_path(i, line_field));
        if (times_quantity)
          e.text(" × ").operand("", number(order_quantity(q_.draft.items[i])),
                                item_path(i, "quantity"));
      }
    };
    // production_cost is per unit and has to be multiplied by the quantity; the two totals with
    // and without tax below already include it.
    if (field == "cost") {
      sum(
          "production_cost", [](const Line& l) { return l.production_cost; }, true);
      return std::move(e).equals(L[il::order_cost], money(t.cost));
    }
    if (field == "excl_tax") {
      sum(
          "total_excl_tax", [](const Line& l) { return l.total_excl_tax; }, false);
      return std::move(e).equals(L[label::total_excl], money(t.excl_tax));
    }
    if (field == "incl_tax") {
      sum(
          "total_incl_tax", [](const Line& l) { return l.total_incl_tax; }, false);
      return std::move(e).equals(L[label::total_incl], money(t.incl_tax));
    }
    // The tax is shown as the difference of the two totals, not as a rate applied to one of them:
    // 113 − 100 = 13.
    if (field == "tax") {
      e.operand(L[label::total_incl], money(t.incl_tax), "totals.incl_tax")
          .text(" − ")
          .operand(L[label::total_excl], money(t.excl_tax), "totals.excl_tax");
      return std::move(e).equals(L[label::vat], money(t.tax));
    }
    if (field == "gross_profit" || field == "margin") {
      if (field == "margin") {
        e.operand(L[il::gross_profit], money(t.gross_profit), "totals.gross_profit")
            .text(" ÷ ")
            .operand(L[label::total_excl], money(t.excl_tax), "totals.excl_tax");
        return std::move(e).equals(L[il::gross_margin], pct(order_margin(t)));
      }
      e.operand(L[label::total_excl], money(t.excl_tax), "totals.excl_tax")
          .text(" − ")
          .operand(L[il::order_cost], money(t.cost), "totals.cost");
      return std::move(e).equals(L[il::gross_profit], money(t.gross_profit));
    }
    // The share comes from sums weighted by quantity, not from an average of the items' shares.
    // One unit with 10 of 20 estimated and three units with 0 of 20 give 10 ÷ 80 = 12.5%, where
    // the average would be 25%.
    if (field == "uncertain_share") {
      double estimated = 0, subtotal = 0;
      // The two operands are sums without a path of their own, so the figures behind them are
      // collected here and put in place of the expression's empty input list.
      Explanation inputs;
      for (std::size_t i = 0; i < q_.lines.size() && i < q_.draft.items.size(); ++i) {
        if (!q_.lines[i].ok) continue;
        double q = order_quantity(q_.draft.items[i]);
        estimated += q_.lines[i].uncertain_cost * q;
        subtotal += q_.lines[i].subtotal * q;
        inputs.add_input(line_path(i, "uncertain_cost"));
        inputs.add_input(line_path(i, "subtotal"));
      }
      e.operand(L[il::estimated_cost], money(estimated), "")
          .text(" ÷ ")
          .operand(L[il::subtotal], money(subtotal), "");
      Explanation out = std::move(e).equals(L[il::estimated_share], pct(t.uncertain_share));
      out.inputs = std::move(inputs.inputs);
      return out;
    }
    return std::nullopt;
  }

  // Explains how many sheets a stock line needs; a line without a sheet count has no explanation.
  std::optional<Explanation> stock_sheets(std::size_t k) const {
    const StockLine& s = q_.purchase.stock[k];
    if (!s.sheets) return std::nullopt;
    // The blank area of the parts that fed this stock line, as the purchasing list adds it.
    double area = 0;
    // Thicknesses are compared in whole thousandths of a millimetre, so that 1.5 and 1.5000001
    // both become 1500 and count as the same stock.
    const double key = std::round(s.thickness_mm * 1000);
    for (std::size_t i = 0; i < q_.lines.size() && i < q_.draft.items.size(); ++i) {
      if (!q_.lines[i].ok) continue;
      for (const PartCost& p : q_.lines[i].parts) {
        if (p.material != s.material || std::round(p.thickness_mm * 1000) != key) continue;
        // In mm²: a blank of 200 × 100, 2 per unit, for 10 units adds 400000, shown below as 0.4
        // m².
        area += p.length_mm * p.width_mm * p.qty * order_quantity(q_.draft.items[i]);
      }
    }
    const auto& sheet = q_.pricing.stock_sheet_mm;
    Expr e;
    // The brackets mean rounding up to whole sheets: 4 m² with a loss of 10% on sheets of 2000 ×
    // 1000 mm is 4.4 ÷ 2 = 2.2, so 3 sheets. The count itself is read from the stock line, and the
    // area has no path because it sums many parts.
    e.text("⌈")
        .operand(L[il::blank_area], number(area / 1e6) + " m²", "")
        .text(" × (1 + ")
        .operand("", pct(q_.pricing.material_loss), "pricing.material_loss")
        .text(") ÷ ")
        .operand(L[il::stock_sheet], number(sheet[0]), "pricing.stock_sheet_mm.0")
        .text(" × ")
        .operand("", number(sheet[1]) + " mm", "pricing.stock_sheet_mm.1")
        .text("⌉");
    return std::move(e).equals(L[il::sheets], std::to_string(*s.sheets));
  }

  const Quote& q_;
  const Labels& L;
};

}  // namespace

// A profit of 25 on a price of 80 is 0.3125, which rounds to 0.313. The test for a price above 0
// prevents a division by zero and also turns a NaN price into 0.
double line_margin(const Line& l) {
  return l.price_excl_tax > 0 ? std::round(l.gross_profit / l.price_excl_tax * 1000) / 1000 : 0;
}

// The same rule as line_margin, applied to the order's profit and its total without tax.
double order_margin(const Totals& t) {
  return t.excl_tax > 0 ? std::round(t.gross_profit / t.excl_tax * 1000) / 1000 : 0;
}

// Nothing is computed or copied from the quote here: each call of the explainer reads the quote as
// it stands at that moment.
Explainer explain_derived(const Quote& quote, const Labels& labels) {
  return FigureExplainer(quote, labels);
}

}  // namespace corvane::quote
