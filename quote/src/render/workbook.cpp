// The workbook of a complete priced quotation, in four sheets: the quotation as the customer
// sees it, the cost of every item, every costed line, and the purchasing list. Sheet names
// and headings follow the quote's locale ("en" English, anything else Chinese).

#include "lib/workbook.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "labels.hpp"
#include "preview/numbers.hpp"
#include "preview/price_item.hpp"
#include "text.hpp"
#include "words.hpp"
#include "xlsx.hpp"

namespace corvane {
namespace {

using quote::Labels;
using quote::render_text::is_blank;
using xlsx::Format;
using xlsx::Worksheet;

// One column of a sheet: its heading in both languages and its width. A column's position in its
// table is its index in the sheet, so each row written under that table must list its values in
// the same order and number; nothing checks this.
struct Column {
  std::string_view zh, en;
  double width;
};

// The total rows in quotation() address columns 8 and 9 by number, which are the VAT-inclusive
// unit price and amount here. A column added or removed before them means changing those numbers
// too.
constexpr Column kQuotationColumns[] = {
    {"序号", "No.", 6},
    {"产品名称", "Product", 26},
    {"图号/规格", "Drawing / spec.", 22},
    {"材质", "Material", 14},
    {"数量", "Qty", 8},
    {"单位", "Unit", 6},
    {"交期", "Lead time", 14},
    {"不含税单价 (元)", "Unit excl. VAT", 14},
    {"含税单价 (元)", "Unit incl. VAT", 14},
    {"含税总价 (元)", "Amount incl. VAT", 15},
    {"待确认事项", "To be confirmed", 40},
};

// The first two columns are the ones costs() keeps in view when the sheet is scrolled sideways, so
// the product name has to stay second.
constexpr Column kCostColumns[] = {
    {"序号", "No.", 6},
    {"产品名称", "Product", 24},
    {"数量", "Qty", 7},
    {"材料费(含损耗)", "Material", 12},
    {"评估工时 h", "Evaluated h", 10},
    {"含冗余工时 h", "Hours", 10},
    {"人工费", "Labour", 11},
    {"制造费用", "Overhead", 11},
    {"外购件", "Purchased", 11},
    {"外协", "Outsourced", 11},
    {"小计", "Subtotal", 11},
    {"包装费", "Packaging", 10},
    {"物流保险", "Logistics", 10},
    {"生产总成本", "Production cost", 12},
    {"毛利", "Gross profit", 11},
    {"不含税单价", "Unit excl. VAT", 12},
    {"含税单价", "Unit incl. VAT", 12},
    {"含税总价", "Amount incl. VAT", 13},
    {"风险等级", "Risk", 10},
    {"估算占比 %", "Estimated %", 10},
    {"风险说明", "Risk notes", 50},
};

// Shared by parts, processes and bought items. A kind of row that has no use for a column still
// gives an Empty for it, since leaving it out would shift the later values to the left.
constexpr Column kLineColumns[] = {
    {"序号", "No.", 6},
    {"产品", "Product", 20},
    {"类别", "Kind", 10},
    {"名称", "Name", 22},
    {"材质/规格", "Material / spec.", 16},
    {"厚度 mm", "Thk. mm", 8},
    {"下料 mm", "Blank mm", 14},
    {"每单位数量", "Qty / unit", 9},
    {"重量 kg", "Weight kg", 10},
    {"工时 h", "Hours", 8},
    {"单价", "Unit cost", 10},
    {"金额", "Amount", 11},
    {"依据", "Basis", 36},
    {"估算", "Estimate", 7},
};

// Stock and bought items share these columns: stock fills the weight and sheet columns, bought
// items the unit cost.
constexpr Column kPurchaseColumns[] = {
    {"类别", "Kind", 10},
    {"名称/材质", "Name / material", 24},
    {"规格/厚度", "Spec. / thk.", 18},
    {"数量", "Qty", 10},
    {"单位", "Unit", 8},
    {"含损耗 kg", "With loss kg", 11},
    {"约需整板", "Sheets", 9},
    {"单价", "Unit cost", 10},
    {"估算金额", "Est. cost", 12},
};

// One cell of a row: a text (plain or wrapping), an amount of money or a number; an absent
// value writes an empty text cell.
struct Text {
  std::string value;
};
struct Wrapped {
  std::string value;
};
struct Money {
  double value;
};
struct Number {
  double value;
};
struct Empty {};
using Value = std::variant<Empty, Text, Wrapped, Money, Number>;

// Keeps an absent value apart from zero: nullopt leaves the cell without content, while 0 is
// written as a number.
Value number_or_empty(std::optional<double> value) {
  if (value) return Number{*value};
  return Empty{};
}

// The position in the list is the column index. The order of the tests does not matter, as a
// variant holds exactly one alternative; Empty is what is left for the last branch.
void write_row(Worksheet& sheet, std::uint32_t row, const std::vector<Value>& cells) {
  for (std::uint32_t col = 0; col < cells.size(); ++col) {
    const Value& cell = cells[col];
    if (auto* t = std::get_if<Text>(&cell))
      sheet.write_string(row, col, t->value, Format::text);
    else if (auto* w = std::get_if<Wrapped>(&cell))
      sheet.write_string(row, col, w->value, Format::wrapped);
    else if (auto* m = std::get_if<Money>(&cell))
      sheet.write_number(row, col, m->value, Format::money);
    else if (auto* n = std::get_if<Number>(&cell))
      sheet.write_number(row, col, n->value, Format::number);
    else
      sheet.write_string(row, col, "", Format::text);
  }
}

// The column count N is deduced from the table, so headings and widths follow it when it grows.
// Widths belong to the whole sheet, not to the header row, and are set here along with it.
template <std::size_t N>
void write_header(Worksheet& sheet, std::uint32_t row, const Column (&columns)[N], bool english) {
  for (std::uint32_t col = 0; col < N; ++col) {
    sheet.write_string(row, col, english ? columns[col].en : columns[col].zh, Format::header);
    sheet.set_column_width(col, columns[col].width);
  }
}

// The separator depends on whether anything has been put out yet, not on the position: empty texts
// at the front add none, but one in the middle does, so "a", "", "b" give an empty line between a
// and b when joined by a line break.
std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (const auto& t : texts) {
    if (!out.empty()) out += separator;
    out += t;
  }
  return out;
}

// The non-blank texts joined.
std::string joined_given(std::initializer_list<std::string_view> texts,
                         std::string_view separator) {
  std::string out;
  for (auto t : texts) {
    // Skipping before the separator is added keeps stray separators out: a blank drawing number
    // and the spec "M8" give "M8", not " / M8".
    if (is_blank(t)) continue;
    if (!out.empty()) out += separator;
    out += t;
  }
  return out;
}

// The numbers are positions in the label table of the quote's locale and must move with it. The
// switch has no default, so that a compiler can warn when a level is added; none leaves the switch
// and takes the last label.
std::string risk_text(const Labels& L, Level level) {
  switch (level) {
    case Level::high: return std::string(L[107]);
    case Level::medium: return std::string(L[108]);
    case Level::low: return std::string(L[109]);
    case Level::none: break;
  }
  return std::string(L[110]);
}

// Fills one workbook from one quote. It keeps a reference to the quote, which must outlive it, and
// expects one costed line per item, as build_workbook() has checked. An object is good for one
// write(): a second would add sheets whose names are already taken, and the save would fail.
class WorkbookWriter {
 public:
  explicit WorkbookWriter(const Quote& quote)
      : q_(quote), L(quote::labels_for(quote.locale)), en_(L.english) {}

  // The order of the calls is the order of the tabs. The sheet methods return nothing: a failed
  // write is remembered inside the book, turns the later ones into no-ops and comes out as the
  // error of save().
  Result<std::vector<std::uint8_t>> write(std::int64_t now_ms) {
    quotation(book_.add_worksheet(en_ ? "Quotation" : "报价汇总"));
    costs(book_.add_worksheet(en_ ? "Costs" : "成本明细"));
    lines(book_.add_worksheet(en_ ? "Lines" : "零件明细"));
    purchasing(book_.add_worksheet(en_ ? "Purchasing" : "采购清单"));
    return book_.save(now_ms);
  }

 private:
  std::string_view tr(std::string_view zh, std::string_view en) const { return en_ ? en : zh; }
  std::string estimate_mark(bool assumed) const {
    return assumed ? std::string(tr("估", "est.")) : "";
  }

  // Rows from 0: title, details, an empty row, headings at 3, then the items from 4 and the totals
  // straight after the last item.
  void quotation(Worksheet& sheet) {
    sheet.write_string(0, 0, q_.supplier.name + " · " + std::string(tr("报价单", "Quotation")),
                       Format::title);
    // An ideographic space, as wide as a Chinese character, sets the fields apart inside the
    // single details cell.
    constexpr std::string_view gap = "\u3000";
    std::string meta = std::string(tr("报价单号", "No.")) + " " + q_.number;
    meta += std::string(gap) + std::string(tr("日期", "Date")) + " " + q_.date;
    meta += std::string(gap) + std::string(tr("有效期至", "Valid until")) + " " + q_.valid_until;
    meta +=
        std::string(gap) + std::string(tr("客户", "Customer")) + " " + q_.draft.customer.company;
    sheet.write_string(1, 0, meta, Format::meta);

    write_header(sheet, 3, kQuotationColumns, en_);
    std::uint32_t row = 4;
    for (std::size_t i = 0; i < q_.draft.items.size(); ++i, ++row) {
      const Item& item = q_.draft.items[i];
      // Items and costed lines are matched by position alone.
      const Line& line = q_.lines[i];
      // An item without a lead time of its own shows the one from the quote's terms. The points to
      // confirm go one per line into a single cell, which needs the wrapping format to show them.
      write_row(sheet, row,
                {Number{static_cast<double>(i + 1)}, Text{item.name},
                 Text{joined_given({item.drawing_no, item.spec}, " / ")}, Text{item.material},
                 Number{item.quantity}, Text{item.unit},
                 Text{is_blank(item.lead_time) ? q_.terms.lead_time : item.lead_time},
                 Money{line.price_excl_tax}, Money{line.price_incl_tax}, Money{line.total_incl_tax},
                 Wrapped{joined(item.confirm, "\n")}});
    }
    // Written below the items, with the label in column 8 and the amount in column 9, so that the
    // sums stand under the column they add up.
    const std::pair<std::string_view, double> sums[] = {
        {tr("不含税合计", "Total excl. VAT"), q_.totals.excl_tax},
        {tr("增值税", "VAT"), q_.totals.tax},
        {tr("含税合计", "Total incl. VAT"), q_.totals.incl_tax}};
    for (const auto& [label, amount] : sums) {
      sheet.write_string(row, 8, label, Format::total);
      sheet.write_number(row, 9, amount, Format::total_money);
      ++row;
    }
    // row is now the first one below the totals: with two items these fill rows 4 and 5, the
    // totals 6 to 8, and the words go to row 9. A total that is not finite has already failed the
    // book at write_number, so the empty text it would give here is never saved.
    if (!en_)
      sheet.write_string(row, 0, "金额大写：" + quote::amount_in_words(q_.totals.incl_tax),
                         Format::meta);
    sheet.freeze_panes(4, 0);
  }

  // One row per item, item i at row i + 1 below the headings.
  void costs(Worksheet& sheet) {
    write_header(sheet, 0, kCostColumns, en_);
    for (std::size_t i = 0; i < q_.draft.items.size(); ++i) {
      const Item& item = q_.draft.items[i];
      const Line& l = q_.lines[i];
      std::vector<std::string> notes;
      for (const auto& risk : item.risks) notes.push_back(risk.note);
      // The share is a fraction and becomes a percentage with one decimal: 0.2537 gives 253.7,
      // rounded to 254, and is written as 25.4.
      write_row(sheet, static_cast<std::uint32_t>(i + 1),
                {Number{static_cast<double>(i + 1)},
                 Text{item.name},
                 Number{item.quantity},
                 Money{l.material_cost},
                 Number{l.evaluated_hours},
                 Number{l.hours},
                 Money{l.labor_cost},
                 Money{l.overhead_cost},
                 Money{l.purchased_cost},
                 Money{l.outsourced_cost},
                 Money{l.subtotal},
                 Money{l.packaging_cost},
                 Money{l.logistics_cost},
                 Money{l.production_cost},
                 Money{l.gross_profit},
                 Money{l.price_excl_tax},
                 Money{l.price_incl_tax},
                 Money{l.total_incl_tax},
                 Text{risk_text(L, l.risk)},
                 Number{std::round(l.uncertain_share * 1000.0) / 10.0},
                 Wrapped{joined(notes, "\n")}});
    }
    // Freezes the heading row and the first two columns, so that each figure can still be matched
    // to its item at the far right of this wide table.
    sheet.freeze_panes(1, 2);
  }

  // The basis of a process row: the line's own basis, its formula and, when hours set by
  // hand are in force, the set-by-hand text. An engine-made line's own basis is its formula
  // already, so it is not said twice.
  std::string process_basis(const Item& item, const ProcessCost& pc) const {
    // Stays empty for an engine-made line or when no draft process belongs to the cost;
    // joined_given() then drops it together with its separator.
    std::string_view own;
    if (!pc.computed && pc.line && *pc.line < item.processes.size())
      own = item.processes[*pc.line].basis;
    return joined_given({own, pc.formula, pc.hand ? L[quote::label::set_by_hand] : ""}, " · ");
  }

  // Goes through the items in order and writes each one's parts, processes, purchased and
  // outsourced things. The row number runs on across items, and the item's number and name are
  // repeated in every row, so that a row can be read alone.
  void lines(Worksheet& sheet) {
    write_header(sheet, 0, kLineColumns, en_);
    std::uint32_t row = 1;
    for (std::size_t i = 0; i < q_.draft.items.size(); ++i) {
      const Item& item = q_.draft.items[i];
      const Line& l = q_.lines[i];
      const Value no = Number{static_cast<double>(i + 1)};
      const Value product = Text{item.name};
      for (const PartCost& p : l.parts) {
        // Left empty when the part has no positive length, so that the cell does not show a size
        // of zero.
        std::string blank;
        if (p.length_mm > 0)
          blank = number_display(p.length_mm) + " × " + number_display(p.width_mm);
        write_row(sheet, row++,
                  {no, product, Text{std::string(tr("钣金件", "Sheet part"))}, Text{p.name},
                   Text{p.material}, Number{p.thickness_mm}, Text{blank}, Number{p.qty},
                   Number{p.weight_kg}, Empty{}, Money{p.price_per_kg}, Money{p.cost},
                   Text{p.basis}, Text{estimate_mark(p.assumed)}});
      }
      for (const ProcessCost& pc : l.processes) {
        // Material, thickness, blank, quantity and weight mean nothing for a process and are held
        // open with five Empty values; the hourly rate stands in the unit cost column.
        write_row(sheet, row++,
                  {no, product, Text{std::string(tr("工序", "Process"))}, Text{pc.name}, Empty{},
                   Empty{}, Empty{}, Empty{}, Empty{}, Number{pc.hours}, Money{pc.rate},
                   Money{pc.cost}, Text{process_basis(item, pc)}, Text{estimate_mark(pc.assumed)}});
      }
      // Pointers to the draft's own lists, so nothing is copied. These rows come from the item and
      // not from its costed line, which is why the amount is worked out here: 4 pieces at 10 give
      // 40.
      const std::pair<const std::vector<Bought>*, std::string_view> bought[] = {
          {&item.purchased, tr("外购件", "Purchased")},
          {&item.outsourced, tr("外协", "Outsourced")}};
      for (const auto& [list, kind] : bought) {
        for (const Bought& b : *list) {
          write_row(
              sheet, row++,
              {no, product, Text{std::string(kind)}, Text{b.name}, Text{b.spec}, Empty{}, Empty{},
               Number{b.qty}, Empty{}, Empty{}, Money{b.unit_cost}, Money{b.qty * b.unit_cost},
               Text{b.basis}, Text{estimate_mark(bought_is_estimated(b))}});
        }
      }
    }
    sheet.freeze_panes(1, 0);
  }

  // Stock first, then purchased parts, then outsourced work, under one running row number. The
  // figures come from the quote's purchase list as they are, without going through the items.
  void purchasing(Worksheet& sheet) {
    write_header(sheet, 0, kPurchaseColumns, en_);
    std::uint32_t row = 1;
    for (const StockLine& s : q_.purchase.stock) {
      // Passed on as an optional double, so that stock without a sheet count gets an empty cell
      // and not 0.
      std::optional<double> sheets;
      if (s.sheets) sheets = *s.sheets;
      // Stock is listed by weight: the quantity is the net weight in kg, and the gross weight goes
      // into the column for the weight with loss. Only the displayed weights are rounded here, the
      // cost is passed on unchanged.
      write_row(sheet, row++,
                {Text{std::string(tr("板材/型材", "Stock"))}, Text{s.material},
                 Text{number_display(s.thickness_mm) + " mm"}, Number{round2(s.net_kg)}, Text{"kg"},
                 Number{round2(s.gross_kg)}, number_or_empty(sheets), Empty{}, Money{s.cost}});
    }
    const std::pair<const std::vector<BoughtLine>*, std::string_view> bought[] = {
        {&q_.purchase.parts, tr("外购件", "Purchased")},
        {&q_.purchase.outsourced, tr("外协", "Outsourced")}};
    for (const auto& [list, kind] : bought) {
      for (const BoughtLine& b : *list) {
        write_row(sheet, row++,
                  {Text{std::string(kind)}, Text{b.name}, Text{b.spec}, Number{b.qty}, Text{b.unit},
                   Empty{}, Empty{}, Money{b.unit_cost}, Money{b.cost}});
      }
    }
  }

  const Quote& q_;
  // Must stay declared before en_, whose initial value is read from it: members are initialised in
  // the order of their declaration.
  const Labels& L;
  bool en_;
  // Owns the sheets; the references the sheet methods receive are valid only as long as it lives.
  xlsx::Workbook book_;
};

}  // namespace

// The sheets index the costed lines by item position, so a shorter list would be read past its
// end. The counts are therefore compared before anything is written, and a mismatch is reported
// with both numbers.
Result<std::vector<std::uint8_t>> build_workbook(const Quote& quote, std::int64_t now_ms) {
  if (quote.lines.size() != quote.draft.items.size())
    return Error{"workbook: the quote has " + std::to_string(quote.lines.size()) + " lines for " +
                 std::to_string(quote.draft.items.size()) + " items"};
  return WorkbookWriter(quote).write(now_ms);
}

}  // namespace corvane
