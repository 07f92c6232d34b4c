#pragma once
// What the module keeps between the editor's previews: the last interactive preview's priced
// items, its documents' item blocks and its items' entries in the answer's JSON, each under
// the keys of what it was made from, so that a preview after an edit makes again only what
// the edit changed. One preview's worth: each part holds what the last answer wrote only.

#include <cstddef>
#include <string>

#include "lib/kept_item_texts.hpp"
#include "preview/price_quote.hpp"
#include "render/block_cache.hpp"

namespace corvane {

// The entries of the answer's JSON that belong to one item: its entry in the draft's items
// and its line.
enum class AnswerEntry : std::size_t { draft_item, line, count };

struct PreviewCache {
  PricedItems priced;
  quote::BlockCache client;
  quote::BlockCache internal;
  KeptItemTexts<std::string, static_cast<std::size_t>(AnswerEntry::count)> answer;
};

}  // namespace corvane
