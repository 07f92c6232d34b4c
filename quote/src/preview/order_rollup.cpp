#include "preview/order_rollup.hpp"

#include <cmath>
#include <string>
#include <unordered_map>

#include "lib/number_text.hpp"
#include "preview/numbers.hpp"

namespace corvane {
namespace {

// The order quantity that amounts are multiplied by: 0 unless it is a number above 0.
double order_quantity(const Item& item) { return item.quantity > 0 ? item.quantity : 0; }

struct StockSum {
  std::string material;
  double thousandths;  // the thickness in thousandths of a millimetre, a whole number
  double net_kg = 0;
  double cost = 0;
  double area_mm2 = 0;
  bool by_weight = false;
};

// A text that equal values share: 0 and -0 alike, every NaN alike.
std::string number_key(double x) {
  if (std::isnan(x)) return "nan";
  return format_number(x == 0 ? 0.0 : x);
}

// Lists whose lines are found again by a key; the index keeps large orders linear.
template <class Line>
struct KeyedList {
  std::vector<Line> lines;
  std::unordered_map<std::string, std::size_t> index;

  // The line of `key`, made by `make` when it is new.
  template <class Make>
  Line& find_or_add(const std::string& key, Make make) {
    auto [at, added] = index.try_emplace(key, lines.size());
    if (added) lines.push_back(make());
    return lines[at->second];
  }
};

void add_bought(KeyedList<BoughtLine>& list, const Bought& b, double quantity) {
  const double qty = b.qty * quantity;
  // A line joins one of the same name, spec and unit cost; a unit cost that is not a number
  // equals nothing, so it always starts a line of its own.
  if (std::isnan(b.unit_cost)) {
    list.lines.push_back({b.name, b.spec, b.unit, qty, b.unit_cost, qty * b.unit_cost});
    return;
  }
  const std::string key = b.name + '\0' + b.spec + '\0' + number_key(b.unit_cost);
  bool added = false;
  BoughtLine& line = list.find_or_add(key, [&] {
    added = true;
    return BoughtLine{b.name, b.spec, b.unit, qty, b.unit_cost, qty * b.unit_cost};
  });
  if (added) return;
  line.qty += qty;
  line.cost += qty * b.unit_cost;
}

void make_finite(BoughtLine& line) {
  line.qty = finite_or_zero(line.qty);
  line.unit_cost = finite_or_zero(line.unit_cost);
  line.cost = finite_or_zero(line.cost);
}

}  // namespace

Totals order_totals(const std::vector<Item>& items, const std::vector<Line>& lines) {
  double excl = 0, incl = 0, cost = 0, subtotal = 0, uncertain = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (!l.ok) continue;
    const double q = order_quantity(items[i]);
    excl += l.total_excl_tax;
    incl += l.total_incl_tax;
    cost += l.production_cost * q;
    subtotal += l.subtotal * q;
    uncertain += l.uncertain_cost * q;
  }
  Totals t;
  t.cost = finite_or_zero(round2(cost));
  t.excl_tax = finite_or_zero(round2(excl));
  t.tax = finite_or_zero(round2(incl - excl));
  t.incl_tax = finite_or_zero(round2(incl));
  t.gross_profit = finite_or_zero(round2(excl - cost));
  t.uncertain_share = finite_or_zero(subtotal > 0 ? uncertain / subtotal : 0);
  return t;
}

Purchase purchasing_list(const PricingContext& context, const std::vector<Item>& items,
                         const std::vector<Line>& lines) {
  KeyedList<StockSum> stock;
  KeyedList<BoughtLine> parts, outsourced;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].ok) continue;
    const Item& item = items[i];
    const double quantity = item.quantity;
    for (const PartCost& part : lines[i].parts) {
      const double thousandths = std::round(part.thickness_mm * 1000);
      StockSum& sum = stock.find_or_add(part.material + '\0' + number_key(thousandths), [&] {
        return StockSum{part.material, thousandths};
      });
      sum.net_kg += part.weight_kg * quantity;
      sum.cost += part.cost * quantity;
      // A part given by weight has no blank to nest, even when it also gives sizes.
      const bool by_weight = part.part < item.sheet_parts.size() &&
                             item.sheet_parts[part.part].weight_kg.has_value();
      if (part.length_mm > 0 && part.width_mm > 0 && !by_weight) {
        sum.area_mm2 += part.length_mm * part.width_mm * part.qty * quantity;
      } else {
        sum.by_weight = true;
      }
    }
    for (const Bought& b : item.purchased) add_bought(parts, b, quantity);
    for (const Bought& b : item.outsourced) add_bought(outsourced, b, quantity);
  }

  Purchase purchase;
  purchase.parts = std::move(parts.lines);
  purchase.outsourced = std::move(outsourced.lines);
  const double loss = context.loss_factor;
  const double sheet_area = context.sheet_w * context.sheet_l;
  for (const StockSum& s : stock.lines) {
    StockLine line;
    line.material = s.material;
    line.thickness_mm = finite_or_zero(s.thousandths / 1000);
    line.net_kg = finite_or_zero(s.net_kg);
    line.gross_kg = finite_or_zero(s.net_kg * loss);
    line.cost = finite_or_zero(s.cost);
    if (s.area_mm2 > 0 && !s.by_weight && sheet_area > 0) {
      line.sheets = checked_u32(std::ceil(s.area_mm2 * loss / sheet_area));
    }
    purchase.stock.push_back(std::move(line));
  }
  for (BoughtLine& line : purchase.parts) make_finite(line);
  for (BoughtLine& line : purchase.outsourced) make_finite(line);
  return purchase;
}

}  // namespace corvane
