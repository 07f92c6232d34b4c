// Checking and pricing of a whole quotation: every item priced, the pricing checked, the order
// rolled up, and the draft given back with its engine-made process lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/kept_item_texts.hpp"
#include "lib/records.hpp"
#include "preview/price_item.hpp"

namespace corvane {

struct PricedQuote {
  Quote quote;
  std::vector<Issue> errors;    // in the order raised
  std::vector<Issue> warnings;  // the same as quote.warnings
};

// `started` carries the figures that come straight from the inputs (pricing, number, dates,
// locale, draft, terms, supplier, rates); pricing fills in the rest. Never fails: every problem
// is an issue, and the quote is complete exactly when there are no errors.
//
// Given `kept`, the items priced for the last call with it: an item priced before at the same
// place with the same pricing and locale is taken from there (its line, its issues and the
// item given back with its engine-made lines), not priced again. The quote's items and lines
// then belong to `kept` again once the caller is done with the quote: `keep_priced` moves them
// back, and only a call that reached it is taken from the next time.
struct PricedEntry {
  Item item;  // as given back, with its engine-made lines
  PricedItem priced;
};
using PricedItems = KeptItemTexts<PricedEntry, 1>;
//
// With `item_texts`, the items' JSON texts as the document gave them, an item is kept under
// its place and its text, which read as the same item whenever they are the same; an item
// `kept` holds under that key (`priced_item_key`, and `priced_shared_key` for what all items
// share) may then have been left unread, an empty item in its place, since it is taken from
// there.
PricedQuote price_quote(Quote started, PricedItems* kept = nullptr,
                        const std::vector<std::string_view>* item_texts = nullptr);
void keep_priced(PricedItems& kept, Quote& quote);
std::string priced_shared_key(const Pricing& pricing, const std::string& locale);
std::string priced_item_key(std::size_t i, std::string_view text);

}  // namespace corvane
