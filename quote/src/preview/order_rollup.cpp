#include "preview/order_rollup.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "lib/number_text.hpp"
#include "preview/numbers.hpp"

namespace corvane {
namespace {

// The order quantity that amounts are multiplied by: 0 unless it is a number above 0.
double order_quantity(const Item& item) { return item.quantity > 0 ? item.quantity : 0; }

struct StockKey {
  std::string material;
  double thousandths;  // the thickness in thousandths of a millimetre, a whole number

  bool operator==(const StockKey& other) const {
    const bool same_thickness =
        thousandths == other.thousandths || (std::isnan(thousandths) && std::isnan(other.thousandths));
    return material == other.material && same_thickness;
  }
};

struct StockSum {
  StockKey key;
  double net_kg = 0;
  double cost = 0;
  double area_mm2 = 0;
  bool by_weight = false;
};

void add_bought(std::vector<BoughtLine>& list, const Bought& b, double quantity) {
  const double qty = b.qty * quantity;
  for (BoughtLine& line : list) {
    if (line.name == b.name && line.spec == b.spec && line.unit_cost == b.unit_cost) {
      line.qty += qty;
      line.cost += qty * b.unit_cost;
      return;
    }
  }
  list.push_back({b.name, b.spec, b.unit, qty, b.unit_cost, qty * b.unit_cost});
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
  std::vector<StockSum> stock;
  Purchase purchase;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].ok) continue;
    const Item& item = items[i];
    const double quantity = item.quantity;
    for (const PartCost& part : lines[i].parts) {
      StockKey key{part.material, std::round(part.thickness_mm * 1000)};
      auto sum = std::find_if(stock.begin(), stock.end(), [&](const StockSum& s) { return s.key == key; });
      if (sum == stock.end()) sum = stock.insert(stock.end(), StockSum{std::move(key)});
      sum->net_kg += part.weight_kg * quantity;
      sum->cost += part.cost * quantity;
      // A part given by weight has no blank to nest, even when it also gives sizes.
      const bool by_weight = part.part < item.sheet_parts.size() &&
                             item.sheet_parts[part.part].weight_kg.has_value();
      if (part.length_mm > 0 && part.width_mm > 0 && !by_weight) {
        sum->area_mm2 += part.length_mm * part.width_mm * part.qty * quantity;
      } else {
        sum->by_weight = true;
      }
    }
    for (const Bought& b : item.purchased) add_bought(purchase.parts, b, quantity);
    for (const Bought& b : item.outsourced) add_bought(purchase.outsourced, b, quantity);
  }

  const double loss = context.loss_factor;
  const double sheet_area = context.sheet_w * context.sheet_l;
  for (const StockSum& s : stock) {
    StockLine line;
    line.material = s.key.material;
    line.thickness_mm = finite_or_zero(s.key.thousandths / 1000);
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
