// Checking and pricing of a whole quotation: every item priced, the pricing checked, the order
// rolled up, and the draft given back with its engine-made process lines.
#pragma once

#include <vector>

#include "lib/records.hpp"

namespace corvane {

struct PricedQuote {
  Quote quote;
  std::vector<Issue> errors;    // in the order raised
  std::vector<Issue> warnings;  // the same as quote.warnings
};

// `started` carries the figures that come straight from the inputs (pricing, number, dates,
// locale, draft, terms, supplier, rates); pricing fills in the rest. Never fails: every problem
// is an issue, and the quote is complete exactly when there are no errors.
PricedQuote price_quote(Quote started);

}  // namespace corvane
