#include "preview/price_quote.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "lib/fingerprint.hpp"
#include "preview/issues.hpp"
#include "preview/numbers.hpp"
#include "preview/order_rollup.hpp"
#include "preview/price_item.hpp"

namespace corvane {
namespace {

constexpr std::uint32_t max_validity_days = 3650;

void make_finite(PartCost& p) {
  for (double* v : {&p.thickness_mm, &p.length_mm, &p.width_mm, &p.qty, &p.unit_weight_kg,
                    &p.weight_kg, &p.price_per_kg, &p.cost}) {
    *v = finite_or_zero(*v);
  }
}

void make_finite(ProcessCost& p) {
  for (double* v : {&p.hours, &p.computed_hours, &p.rate, &p.cost}) *v = finite_or_zero(*v);
}

void make_finite(Line& l) {
  for (double* v :
       {&l.material_cost, &l.evaluated_hours, &l.hours, &l.labor_cost, &l.overhead_cost,
        &l.purchased_cost, &l.outsourced_cost, &l.subtotal, &l.packaging_cost, &l.logistics_cost,
        &l.production_cost, &l.gross_profit, &l.price_excl_tax, &l.price_incl_tax,
        &l.total_excl_tax, &l.total_incl_tax, &l.uncertain_cost, &l.uncertain_share,
        &l.computed_price}) {
    *v = finite_or_zero(*v);
  }
  for (PartCost& p : l.parts) make_finite(p);
  for (ProcessCost& p : l.processes) make_finite(p);
}

bool is_fraction_below_one(double rate) { return rate >= 0 && rate < 1; }

// The item's own process lines, then one line per engine-made cost; each cost's `line` then
// names its place in that list.
void rebuild_processes(Item& item, Line& line, const std::string& set_by_hand) {
  std::vector<Process> rebuilt;
  std::vector<std::optional<std::uint32_t>> place(item.processes.size());
  for (std::size_t k = 0; k < item.processes.size(); ++k) {
    if (item.processes[k].computed) continue;
    place[k] = static_cast<std::uint32_t>(rebuilt.size());
    rebuilt.push_back(item.processes[k]);
  }
  for (ProcessCost& pc : line.processes) {
    if (pc.computed) {
      Process p;
      p.process = pc.name;
      p.hours = pc.hours;
      p.basis = pc.hand ? pc.formula + " · " + set_by_hand : pc.formula;
      p.assumed = pc.assumed;
      p.computed = true;
      rebuilt.push_back(std::move(p));
      continue;
    }
    if (!pc.line) continue;
    pc.line = place[*pc.line];
    if (pc.line && rebuilt[*pc.line].amount) rebuilt[*pc.line].hours = pc.hours;
  }
  item.processes = std::move(rebuilt);
}

// An item is priced from itself, its place (its issues' paths) and the pricing alone.
void begin_pricing(PricedItems& kept, const Quote& q) {
  std::string shared;
  Fingerprint(shared).add(q.pricing);
  std::vector<std::string> keys(q.draft.items.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Fingerprint key(keys[i]);
    key.count(i);
    key.add(q.draft.items[i]);
  }
  kept.begin(shared, keys);
}

PricedItem priced_item(const PricingContext& context, const Item& item, std::size_t i,
                       PricedItems* kept) {
  auto* slot = kept ? kept->slot(i, 0) : nullptr;
  if (slot && *slot) return (*slot)->text;
  PricedItem priced = price_item(context, item, static_cast<std::uint32_t>(i));
  if (slot) kept->keep(*slot, priced);
  return priced;
}

}  // namespace

PricedQuote price_quote(Quote started, PricedItems* kept) {
  PricedQuote out{std::move(started), {}, {}};
  Quote& q = out.quote;
  const Pricing& pricing = q.pricing;
  const PricingContext context(pricing);

  if (kept) begin_pricing(*kept, q);
  if (q.draft.items.empty()) out.errors.push_back(issues::no_items().issue);
  std::vector<Issue> notes;
  for (std::size_t i = 0; i < q.draft.items.size(); ++i) {
    PricedItem priced = priced_item(context, q.draft.items[i], i, kept);
    for (Issue& issue : priced.errors) out.errors.push_back(std::move(issue));
    for (Issue& issue : priced.warnings) out.warnings.push_back(std::move(issue));
    for (Issue& issue : priced.notes) notes.push_back(std::move(issue));
    q.lines.push_back(std::move(priced.line));
  }
  for (Issue& issue : notes) out.warnings.push_back(std::move(issue));

  const std::size_t before = out.errors.size();
  if (!is_fraction_below_one(pricing.gross_margin)) {
    out.errors.push_back(issues::gross_margin_range().issue);
  }
  if (!is_fraction_below_one(pricing.vat_rate)) out.errors.push_back(issues::vat_rate_range().issue);
  if (!finite_not_negative(pricing.min_unit_price)) {
    out.errors.push_back(issues::min_unit_price_negative().issue);
  }
  if (out.errors.size() > before) {
    for (Line& line : q.lines) line.ok = false;
  }
  if (pricing.validity_days > max_validity_days) {
    out.errors.push_back(issues::validity_too_long().issue);
  }

  for (Line& line : q.lines) make_finite(line);
  q.totals = order_totals(q.draft.items, q.lines);
  q.purchase = purchasing_list(context, q.draft.items, q.lines);

  const std::string set_by_hand = q.locale == "en" ? "set by hand" : "手填";
  for (std::size_t i = 0; i < q.draft.items.size(); ++i) {
    rebuild_processes(q.draft.items[i], q.lines[i], set_by_hand);
  }
  q.warnings = out.warnings;
  q.complete = out.errors.empty();
  if (kept) kept->finish();
  return out;
}

}  // namespace corvane
