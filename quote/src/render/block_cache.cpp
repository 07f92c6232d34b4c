#include "block_cache.hpp"

#include "lib/fingerprint.hpp"

namespace corvane::quote {

ItemKeys item_keys(const Quote& quote, html::Form form) {
  ItemKeys keys;
  Fingerprint shared(keys.shared);
  shared.add(form == html::Form::html);
  shared.add(quote.locale);
  shared.add(quote.pricing);
  shared.add(quote.rates);
  shared.add(quote.terms);

  std::size_t confirm_reference = 0;
  keys.items.resize(quote.draft.items.size());
  for (std::size_t i = 0; i < quote.draft.items.size(); ++i) {
    const Item& item = quote.draft.items[i];
    Fingerprint key(keys.items[i]);
    key.count(i);
    if (!item.confirm.empty()) ++confirm_reference;
    key.count(item.confirm.empty() ? 0 : confirm_reference);
    key.add(item);
    const bool priced = i < quote.lines.size();
    key.add(priced);
    if (priced) key.add(quote.lines[i]);
  }
  return keys;
}

}  // namespace corvane::quote
