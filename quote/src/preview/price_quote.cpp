#include "preview/price_quote.hpp"

#include <algorithm>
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

// Keys of items by their text and by their value never meet: they start apart.
constexpr char kByText = 't', kByValue = 'v';

// An item is priced, and given back with its engine-made lines, from itself, its place (its
// issues' paths), the pricing and the locale (the set-by-hand text) alone.
void begin_pricing(PricedItems& kept, const Quote& q,
                   const std::vector<std::string_view>* item_texts) {
  std::vector<std::string> keys(q.draft.items.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (item_texts) {
      keys[i] = priced_item_key(i, (*item_texts)[i]);
      continue;
    }
    keys[i] += kByValue;
    Fingerprint key(keys[i]);
    key.count(i);
    key.add(q.draft.items[i]);
  }
  kept.begin(priced_shared_key(q.pricing, q.locale), keys);
}

void add_issues(PricedQuote& out, std::vector<Issue>& notes, const PricedItem& priced) {
  out.errors.insert(out.errors.end(), priced.errors.begin(), priced.errors.end());
  out.warnings.insert(out.warnings.end(), priced.warnings.begin(), priced.warnings.end());
  notes.insert(notes.end(), priced.notes.begin(), priced.notes.end());
}

}  // namespace

std::string priced_shared_key(const Pricing& pricing, const std::string& locale) {
  std::string shared;
  Fingerprint prints(shared);
  prints.add(pricing);
  prints.add(locale);
  return shared;
}

std::string priced_item_key(std::size_t i, std::string_view text) {
  std::string key(1, kByText);
  Fingerprint(key).count(i);
  key += text;
  return key;
}

PricedQuote price_quote(Quote started, PricedItems* kept,
                        const std::vector<std::string_view>* item_texts) {
  PricedQuote out{std::move(started), {}, {}};
  Quote& q = out.quote;
  const Pricing& pricing = q.pricing;
  const PricingContext context(pricing);

  if (item_texts && item_texts->size() != q.draft.items.size()) item_texts = nullptr;
  if (kept) begin_pricing(*kept, q, item_texts);
  // Which items were priced before: those are the items given back then.
  std::vector<bool> copied(q.draft.items.size(), false);
  if (q.draft.items.empty()) out.errors.push_back(issues::no_items().issue);
  std::vector<Issue> notes;
  for (std::size_t i = 0; i < q.draft.items.size(); ++i) {
    auto* slot = kept ? kept->slot(i, 0) : nullptr;
    if (slot && *slot) {
      PricedEntry& entry = (*slot)->text;
      add_issues(out, notes, entry.priced);
      q.lines.push_back(std::move(entry.priced.line));
      q.draft.items[i] = std::move(entry.item);
      copied[i] = true;
      continue;
    }
    PricedItem priced = price_item(context, q.draft.items[i], static_cast<std::uint32_t>(i));
    add_issues(out, notes, priced);
    q.lines.push_back(std::move(priced.line));
    // The line and the item are given back by keep_priced once the caller is done with them.
    if (slot) {
      priced.line = Line{};
      kept->keep(*slot, PricedEntry{Item{}, std::move(priced)});
    }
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
  // A line priced before went through the rest already: marking and making it finite again
  // leaves it as it is, and its item is the one given back then.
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
    if (!copied[i]) rebuild_processes(q.draft.items[i], q.lines[i], set_by_hand);
  }
  q.warnings = out.warnings;
  q.complete = out.errors.empty();
  return out;
}

void keep_priced(PricedItems& kept, Quote& quote) {
  const std::size_t n = std::min(quote.draft.items.size(), quote.lines.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto* slot = kept.slot(i, 0);
    if (!slot || !*slot) continue;
    (*slot)->text.item = std::move(quote.draft.items[i]);
    (*slot)->text.priced.line = std::move(quote.lines[i]);
  }
  kept.finish();
}

}  // namespace corvane
