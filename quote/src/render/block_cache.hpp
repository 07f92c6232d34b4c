#pragma once
// The item blocks of the last interactive preview, so that a preview after an edit copies the
// blocks of the items the edit left alone instead of writing them again. An edit usually
// changes one item; the blocks are most of both documents (at 1,000 lines the item cards
// alone are half of a preview's time).
//
// A block is copied only when everything its writing reads is what it was: the item as priced
// (the draft's item after pricing, its line), its index and the number of its points to
// confirm among the items before it, and what all items share (the pricing, the rates, the
// terms, the locale, the form). These are compared byte for byte in a binary form of the
// records (`Fingerprint`, which walks the same field lists as the JSON form, numbers by their
// bits), so a key cannot be equal for values the documents would show apart.
//
// The formula of a figure shown more than once goes on its first element only: the line
// figures of item i are shown only in item i's own blocks, which are copied all together or
// written all together, so a copied block carries its formulas exactly where a written one
// would.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html.hpp"
#include "lib/kept_item_texts.hpp"
#include "lib/records.hpp"

namespace corvane::quote {

// The keys of one preview's items, shared by both documents.
struct ItemKeys {
  std::string shared;              // what every item block may read besides its own item
  std::vector<std::string> items;  // item i as priced, its line, i, its confirm reference
};

// Item i as priced (the draft's item after pricing, and its line) in binary form: the part of
// its key that is its own, the same for as long as the item is priced the same.
std::string priced_print(const Quote& quote, std::size_t i);
// `priced[i]`, when there is one (not 0), is the serial number under which item i was priced
// and kept (`PricedItems`): one number stands for the item and its line as they were priced
// then, which walking and comparing their records would cost most of a preview to tell (a
// few kilobytes an item, compared by every document). An item priced anew has a new number,
// even when it came out as before: its blocks are written again. Without a number the key
// holds the item's priced_print.
ItemKeys item_keys(const Quote& quote, html::Form form,
                   const std::vector<std::uint64_t>& priced = {});

// The blocks an item has in a document.
enum class Block : std::size_t { client_row, risk_row, summary_row, card, count };

// One document's item blocks from its last render. Not for documents that are not
// interactive: those are written whole (they are not what the editor redraws).
class BlockCache {
 public:
  // With `leave_out`, the reader keeps the last render's blocks by their numbers: a block
  // copied from there is left out of the text, and only its place is noted.
  void begin(const ItemKeys& keys, bool leave_out = false) {
    kept_.begin(keys.shared, keys.items);
    leave_out_ = leave_out;
  }
  // Ends a render that wrote `size` bytes: the next one is likely to write about as many.
  void finish(std::size_t size) {
    kept_.finish();
    last_size_ = size;
  }
  std::size_t last_size() const { return last_size_; }

  // Writes block `block` of item i: a copy of the kept text, or else what `write` writes,
  // which is then kept for the next render.
  template <class Write>
  void write(html::Builder& out, std::size_t i, Block block, Write&& write) {
    auto* kept = kept_.slot(i, static_cast<std::size_t>(block));
    const std::size_t mark = out.mark();
    if (kept && *kept) {
      if (leave_out_) {
        kept_.place(mark, (*kept)->text.str().size(), (*kept)->serial, true);
        return;
      }
      out.append((*kept)->text);
    } else {
      write();
      if (!kept) return;
      kept_.keep(*kept, out.since(mark));
    }
    kept_.place(mark, (*kept)->text.str().size(), (*kept)->serial);
  }

  // Where each item block stands in the last render's document, and its serial number.
  const std::vector<TextSpan>& spans() const { return kept_.spans(); }
  std::size_t reused() const { return kept_.reused(); }

 private:
  KeptItemTexts<html::Fragment, static_cast<std::size_t>(Block::count)> kept_;
  std::size_t last_size_ = 0;
  bool leave_out_ = false;
};

}  // namespace corvane::quote
