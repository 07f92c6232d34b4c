// Small builders for pricing tests: one priced item from the built-in pricing unless a test
// says otherwise.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "lib/builtin_pricing.hpp"
#include "lib/records.hpp"
#include "preview/price_quote.hpp"

namespace corvane::testing {

inline SheetPart sus304_blank() {
  SheetPart p;
  p.name = "Panel";
  p.material = "SUS304";
  p.thickness_mm = 1.5;
  p.length_mm = 1000;
  p.width_mm = 500;
  p.qty = 2;
  return p;
}

// An item with a source and nothing to check against it: it has no issue of its own.
inline Item plain_item(std::string name = "Box") {
  Item item;
  item.name = std::move(name);
  item.quantity = 10;
  item.sources = {"inquiry.pdf"};
  return item;
}

// A plain item with one SUS304 panel, adjusted by `adjust`.
template <class Adjust>
Item panel_item(Adjust adjust) {
  Item item = plain_item();
  SheetPart part = sus304_blank();
  adjust(part);
  item.sheet_parts.push_back(part);
  return item;
}

inline Process process_line(std::string name, double hours) {
  Process p;
  p.process = std::move(name);
  p.hours = hours;
  return p;
}

inline Bought bought(std::string name, double qty, double unit_cost) {
  Bought b;
  b.name = std::move(name);
  b.qty = qty;
  b.unit = "pc";
  b.unit_cost = unit_cost;
  return b;
}

inline PricedQuote price(Draft draft, Pricing pricing = builtin_pricing(),
                         std::string locale = "zh-CN") {
  Quote q;
  q.pricing = std::move(pricing);
  q.draft = std::move(draft);
  q.locale = std::move(locale);
  return price_quote(std::move(q));
}

inline PricedQuote price(Item item, Pricing pricing = builtin_pricing()) {
  Draft d;
  d.items.push_back(std::move(item));
  return price(std::move(d), std::move(pricing));
}

inline bool has_issue(const std::vector<Issue>& issues, const std::string& path) {
  return std::any_of(issues.begin(), issues.end(),
                     [&](const Issue& i) { return i.path && *i.path == path; });
}

}  // namespace corvane::testing
