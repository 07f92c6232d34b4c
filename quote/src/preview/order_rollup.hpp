// The order as a whole, over the items without errors: totals and the purchasing list.
#pragma once

#include <vector>

#include "lib/records.hpp"
#include "preview/price_item.hpp"

namespace corvane {

// `lines[i]` is the priced line of `items[i]`.
Totals order_totals(const std::vector<Item>& items, const std::vector<Line>& lines);

Purchase purchasing_list(const PricingContext& context, const std::vector<Item>& items,
                         const std::vector<Line>& lines);

}  // namespace corvane
