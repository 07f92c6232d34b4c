#include "block_cache.hpp"

#include "lib/fingerprint.hpp"

namespace corvane::quote {

std::string priced_print(const Quote& quote, std::size_t i) {
  std::string print;
  Fingerprint key(print);
  key.add(quote.draft.items[i]);
  const bool priced = i < quote.lines.size();
  key.add(priced);
  if (priced) key.add(quote.lines[i]);
  return print;
}

ItemKeys item_keys(const Quote& quote, html::Form form,
                   const std::vector<std::uint64_t>& priced) {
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
    std::string& key = keys.items[i];
    Fingerprint place(key);
    place.count(i);
    if (!item.confirm.empty()) ++confirm_reference;
    place.count(item.confirm.empty() ? 0 : confirm_reference);
    // Keys by number and by print never meet: the print starts with the item's own fields,
    // the number with a marker no record writes there (a record's print never starts with
    // the count of its first text that is ~0).
    if (i < priced.size() && priced[i] != 0) {
      place.count(~std::size_t{0});
      place.add(static_cast<std::uint32_t>(priced[i]));
      place.add(static_cast<std::uint32_t>(priced[i] >> 32));
    } else {
      key += priced_print(quote, i);
    }
  }
  return keys;
}

}  // namespace corvane::quote
