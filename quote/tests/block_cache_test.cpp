// The editor's previews with the kept item blocks: over a run of edits, each answer is the one
// a preview without them gives, byte for byte, and the blocks of untouched items are copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lib/engine.hpp"
#include "lib/item_texts.hpp"
#include "lib/record_json.hpp"
#include "preview_test_support.hpp"
#include "lib/preview_cache.hpp"

namespace corvane {
namespace {

struct Call {
  Doc doc;
  std::string number = "QT-7";
  std::string date = "2024-06-01";
  std::string locale = "zh-CN";
};

PreviewParts preview(const Call& call, PreviewCache* cache,
                     Documents documents = Documents::both, bool interactive = true) {
  return preview_parts(to_json(call.doc), call.number, call.date, call.locale, interactive,
                       documents, cache);
}

// The cabinet fixture with more items: copies of its two, renamed, one with a risk and
// points to confirm of its own, so that moves and the numbering of points are seen.
Call start() {
  auto doc = read_doc(testing::read_fixture("cabinet.json"));
  EXPECT_TRUE(doc.ok()) << doc.error();
  Call call{std::move(*doc)};
  auto& items = call.doc.draft.items;
  const Item cabinet = items[0], box = items[1];
  for (int k = 0; k < 3; ++k) {
    Item more = k % 2 ? box : cabinet;
    more.name += " " + std::to_string(k);
    more.quantity += k;
    if (k == 2) more.confirm.clear();
    items.push_back(std::move(more));
  }
  return call;
}

struct Edit {
  const char* what;
  std::function<void(Call&)> apply;
  // How many items' blocks the kept preview copies (-1: not counted), and how many priced items.
  int reused;
  int priced;
};

// A fault may cut an answer short when some of its items' texts are kept and others not yet:
// the answer after it copies nothing, and tells no reader that it holds an item.
TEST(KeptItemTexts, AnAnswerCutShortIsNotCopiedFrom) {
  KeptItemTexts<std::string, 1> kept;
  const std::vector<std::string> keys = {"a", "b"};
  kept.begin("shared", keys);
  for (std::size_t i = 0; i < keys.size(); ++i) kept.keep(*kept.slot(i, 0), keys[i] + " text");
  kept.finish();
  kept.begin("shared", keys);  // cut short: never finished
  ASSERT_TRUE(*kept.slot(0, 0)) << "an answer written to its end is copied from";
  EXPECT_FALSE(kept.holds(0, "a"));
  kept.begin("shared", keys);
  EXPECT_FALSE(*kept.slot(0, 0));
  EXPECT_FALSE(*kept.slot(1, 0));
}

TEST(BlockCache, AnswersOfARunOfEditsAreThoseOfAFreshPreview) {
  const std::vector<Edit> edits = {
      {"first preview", [](Call&) {}, 0, 0},
      {"the same document again", [](Call&) {}, 5, 5},
      {"quantity of one item", [](Call& c) { c.doc.draft.items[3].quantity = 7; }, 4, 4},
      {"a part's material", [](Call& c) { c.doc.draft.items[0].sheet_parts[2].material = "SUS304"; }, 4, 4},
      {"an item's name", [](Call& c) { c.doc.draft.items[1].name = "Box <b>&"; }, 4, 4},
      {"a part's thickness", [](Call& c) { c.doc.draft.items[1].sheet_parts[0].thickness_mm = 2; }, 4, 4},
      {"a hand price", [](Call& c) { c.doc.draft.items[2].price_excl_tax = 1234.5; }, 4, 4},
      {"a point to confirm, renumbering the later items' points",
       [](Call& c) { c.doc.draft.items[1].confirm.push_back("颜色？"); }, -1, 4},
      {"the labour rate", [](Call& c) { c.doc.pricing.labor_rate = 75; }, 0, 0},
      {"a material's price", [](Call& c) { c.doc.pricing.materials[0].price_per_kg = 19; }, 0, 0},
      {"a margin out of range (every item failed)",
       [](Call& c) { c.doc.pricing.gross_margin = 1.5; }, 0, 0},
      {"the margin back", [](Call& c) { c.doc.pricing.gross_margin = 0.2; }, 0, 0},
      {"the terms' lead time (shown in items without their own)",
       [](Call& c) { c.doc.draft.terms.lead_time = "3 天"; }, 0, 5},
      {"the locale (the set-by-hand text of engine-made lines)", [](Call& c) { c.locale = "en"; }, 0, 0},
      {"an item added at the end", [](Call& c) { c.doc.draft.items.push_back(c.doc.draft.items[1]); }, 5, 5},
      {"an item removed in the middle",
       [](Call& c) { c.doc.draft.items.erase(c.doc.draft.items.begin() + 2); }, 2, 2},
      {"two items swapped",
       [](Call& c) { std::swap(c.doc.draft.items[0], c.doc.draft.items[1]); }, 3, 3},
      {"the number and the date",
       [](Call& c) {
         c.number = "QT-8";
         c.date = "2024-07-01";
       }, 5, 5},
      {"a customer's name (outside the items)",
       [](Call& c) { c.doc.draft.customer.company = "Other & Co"; }, 5, 5},
      {"every item removed", [](Call& c) { c.doc.draft.items.clear(); }, 0, 0},
  };
  PreviewCache cache;
  Call call = start();
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    edit.apply(call);
    const PreviewParts fresh = preview(call, nullptr);
    const PreviewParts kept = preview(call, &cache);
    EXPECT_EQ(kept.json.view(), fresh.json.view());
    ASSERT_TRUE(kept.client_html && fresh.client_html && kept.internal_html && fresh.internal_html);
    EXPECT_EQ(*kept.client_html, *fresh.client_html);
    EXPECT_EQ(*kept.internal_html, *fresh.internal_html);
    if (edit.reused >= 0) {
      EXPECT_EQ(cache.client.reused(), static_cast<std::size_t>(edit.reused));
      EXPECT_EQ(cache.internal.reused(), static_cast<std::size_t>(edit.reused));
    }
    EXPECT_EQ(cache.priced.reused(), static_cast<std::size_t>(edit.priced));
  }
}

TEST(BlockCache, OneDocumentIsRenderedAsInBothAndTheOtherIsLeftOut) {
  PreviewCache cache;
  const Call call = start();
  const PreviewParts both = preview(call, nullptr);
  struct Case {
    Documents documents;
    bool client, internal;
  };
  for (const Case& c : {Case{Documents::client, true, false}, Case{Documents::internal, false, true},
                        Case{Documents::both, true, true}}) {
    const PreviewParts one = preview(call, &cache, c.documents);
    EXPECT_EQ(one.json.view(), both.json.view());
    EXPECT_EQ(one.client_html.has_value(), c.client);
    EXPECT_EQ(one.internal_html.has_value(), c.internal);
    if (c.client) EXPECT_EQ(*one.client_html, *both.client_html);
    if (c.internal) EXPECT_EQ(*one.internal_html, *both.internal_html);
  }
  // The client document alone leaves the internal one's blocks as they were.
  Call edited = call;
  edited.doc.draft.items[0].quantity = 9;
  preview(edited, &cache, Documents::client);
  const PreviewParts internal = preview(edited, &cache, Documents::internal);
  EXPECT_EQ(cache.internal.reused(), 4u);
  EXPECT_EQ(*internal.internal_html, *preview(edited, nullptr).internal_html);
}

// The 序号 column is as wide as the widest number, outside every item's block: an edit that
// adds the 100th or the 1,000th item, or takes it away again, widens or narrows the column of
// a document whose other blocks are copied.
TEST(BlockCache, AnEditThatAddsADigitToTheNumbersAnswersAsAFreshPreview) {
  PreviewCache cache;
  Call call = start();
  auto& items = call.doc.draft.items;
  const Item one = items[1];
  const auto column = [](const std::string& html) {
    const std::size_t at = html.find("<colgroup>");
    return html.substr(at, html.find("<col style=\"width:16%\">", at) - at);
  };
  items.resize(99, one);
  std::string last = column(*preview(call, &cache).client_html);
  for (const std::size_t count : {100, 99, 999, 1000}) {
    SCOPED_TRACE(count);
    const std::size_t before = items.size();
    items.resize(count, one);
    const PreviewParts fresh = preview(call, nullptr);
    const PreviewParts kept = preview(call, &cache);
    ASSERT_TRUE(kept.client_html && fresh.client_html);
    EXPECT_EQ(*kept.client_html, *fresh.client_html);
    EXPECT_EQ(*kept.internal_html, *fresh.internal_html);
    EXPECT_EQ(cache.client.reused(), std::min(before, count)) << "the items' rows are copied";
    EXPECT_NE(column(*kept.client_html), last) << "the column changed with the digits";
    last = column(*kept.client_html);
  }
}

TEST(BlockCache, DocumentsThatAreNotInteractiveNeitherUseNorChangeTheBlocks) {
  PreviewCache cache;
  Call call = start();
  preview(call, &cache);
  call.doc.draft.items[0].quantity = 9;
  const PreviewParts plain = preview(call, &cache, Documents::both, false);
  EXPECT_EQ(*plain.internal_html,
            *preview(call, nullptr, Documents::both, false).internal_html);
  preview(call, &cache);
  EXPECT_EQ(cache.internal.reused(), 4u);
}

TEST(BlockCache, AnUnreadableDocumentAnswersItsErrorAndTheNextPreviewIsWhole) {
  PreviewCache cache;
  const Call call = start();
  preview(call, &cache);
  const PreviewParts bad = preview_parts("{}", "QT-7", "2024-06-01", "zh-CN", true,
                                         Documents::both, &cache);
  EXPECT_FALSE(bad.client_html);
  EXPECT_NE(bad.json.view().find("not a quotation"), std::string_view::npos);
  const PreviewParts again = preview(call, &cache);
  EXPECT_EQ(*again.internal_html, *preview(call, nullptr).internal_html);
}

// The editor sends the document as text: items whose text is unchanged are not read again,
// and the rest of the document is. A text refused as a whole is refused the same way, with the
// same error, however much of it is as the last preview's.
TEST(BlockCache, ATextAroundUnchangedItemsAnswersAsTheWholeText) {
  const Call call = start();
  const std::string text = to_json(call.doc);
  const std::string items = "\"items\":[";
  const std::size_t list = text.find(items) + items.size();
  const auto texts = draft_item_texts(text);
  ASSERT_TRUE(texts && texts->size() == 5);
  const auto second = static_cast<std::size_t>((*texts)[1].data() - text.data());
  struct Case {
    const char* what;
    std::string doc;
  };
  const std::vector<Case> cases = {
      {"the same text", text},
      {"trailing bytes after the document", text + " x"},
      {"the draft given twice", "{\"draft\":{}," + text.substr(1)},
      {"the items given twice", text.substr(0, list - items.size()) + "\"items\":[]," + text.substr(list - items.size())},
      {"white space between the items", text.substr(0, second) + " \n " + text.substr(second)},
      {"an item's quantity of the wrong type",
       text.substr(0, second) + "{\"quantity\":\"2\"}," + text.substr(second)},
      {"the pricing's labour rate of the wrong type",
       text.substr(0, text.size() - 1) + ",\"pricing\":{\"labor_rate\":\"60\"}}"},
      {"the same text again", text},
  };
  PreviewCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto kept = preview_parts(c.doc, call.number, call.date, call.locale, true, Documents::both, &cache);
    const auto fresh = preview_parts(c.doc, call.number, call.date, call.locale, true, Documents::both, nullptr);
    EXPECT_EQ(kept.json.view(), fresh.json.view());
    EXPECT_EQ(kept.client_html, fresh.client_html);
    EXPECT_EQ(kept.internal_html, fresh.internal_html);
  }
  EXPECT_EQ(cache.priced.reused(), 5u);
}

// Random edits of every readable fixture, each preview made with the kept items and without
// them: the answers are the same byte for byte. The edits are those of the editor (a figure, a
// text, a hand price, a point to confirm, a rate, items added, removed and moved, the locale),
// each preview rendering one document or both, as the editor asks for them.
struct RandomEdit {
  const char* what;
  void (*apply)(Call&, std::mt19937&);
};

std::size_t pick(std::mt19937& random, std::size_t size) {
  return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
}

Item* some_item(Call& c, std::mt19937& random) {
  auto& items = c.doc.draft.items;
  return items.empty() ? nullptr : &items[pick(random, items.size())];
}

const std::vector<RandomEdit>& random_edits() {
  static const std::vector<RandomEdit> edits = {
      {"quantity",
       [](Call& c, std::mt19937& r) {
         if (Item* item = some_item(c, r)) item->quantity = static_cast<double>(pick(r, 40)) - 3;
       }},
      {"name",
       [](Call& c, std::mt19937& r) {
         if (Item* item = some_item(c, r)) item->name += pick(r, 2) ? " <b>&" : "改";
       }},
      {"a part's thickness",
       [](Call& c, std::mt19937& r) {
         Item* item = some_item(c, r);
         if (item && !item->sheet_parts.empty())
           item->sheet_parts[pick(r, item->sheet_parts.size())].thickness_mm = 0.5 * pick(r, 9);
       }},
      {"a hand price",
       [](Call& c, std::mt19937& r) {
         if (Item* item = some_item(c, r))
           item->price_excl_tax = pick(r, 3) ? std::optional<double>(12.345 * pick(r, 50)) : std::nullopt;
       }},
      {"a point to confirm",
       [](Call& c, std::mt19937& r) {
         if (Item* item = some_item(c, r)) {
           if (item->confirm.empty()) item->confirm.push_back("尺寸？");
           else item->confirm.clear();
         }
       }},
      {"a process line's hours",
       [](Call& c, std::mt19937& r) {
         Item* item = some_item(c, r);
         if (item && !item->processes.empty())
           item->processes[pick(r, item->processes.size())].hours = 0.25 * pick(r, 8);
       }},
      {"an item copied to the end",
       [](Call& c, std::mt19937& r) {
         if (Item* item = some_item(c, r)) c.doc.draft.items.push_back(Item(*item));
       }},
      {"an item removed",
       [](Call& c, std::mt19937& r) {
         auto& items = c.doc.draft.items;
         if (items.size() > 1) items.erase(items.begin() + static_cast<long>(pick(r, items.size())));
       }},
      {"two items swapped",
       [](Call& c, std::mt19937& r) {
         auto& items = c.doc.draft.items;
         if (items.size() > 1) std::swap(items[pick(r, items.size())], items[pick(r, items.size())]);
       }},
      {"the labour rate", [](Call& c, std::mt19937& r) { c.doc.pricing.labor_rate = 40 + 5.0 * pick(r, 6); }},
      {"the margin", [](Call& c, std::mt19937& r) { c.doc.pricing.gross_margin = 0.1 * pick(r, 12); }},
      {"the terms' payment", [](Call& c, std::mt19937& r) { c.doc.draft.terms.payment = pick(r, 2) ? "" : "月结"; }},
      {"the locale", [](Call& c, std::mt19937&) { c.locale = c.locale == "en" ? "zh-CN" : "en"; }},
  };
  return edits;
}

// A reader that keeps each answer's item texts by their numbers, as the module's glue does,
// and so is given answers that leave out what they copy: it puts them back.
struct KeepingReader {
  using Texts = std::map<std::uint64_t, std::string>;
  struct Answer {
    std::string json;
    std::optional<std::string> client_html, internal_html;
  };
  PreviewCache cache;
  Texts client, internal, json;
  Held held;

  // `stand_in`: what stands in a left-out text's place (nothing in a document).
  static std::string put_back(std::string_view text, const std::vector<TextSpan>& spans,
                              Texts& kept, std::string_view stand_in = {}) {
    Texts next;
    std::string whole;
    std::size_t from = 0;
    for (const TextSpan& span : spans) {
      whole += text.substr(from, span.start - from);
      std::string piece;
      if (span.left_out) {
        const auto found = kept.find(span.serial);
        if (found == kept.end()) ADD_FAILURE() << "left out, not kept: " << span.serial;
        else piece = found->second;
        if (text.substr(span.start, stand_in.size()) != stand_in)
          ADD_FAILURE() << "no stand-in where " << span.serial << " was left out";
        from = span.start + stand_in.size();
      } else {
        piece = std::string(text.substr(span.start, span.size));
        from = span.start + span.size;
      }
      whole += piece;
      next[span.serial] = std::move(piece);
    }
    whole += text.substr(from);
    kept = std::move(next);
    return whole;
  }

  Answer preview(const Call& call, Documents documents) {
    const PreviewParts parts = preview_parts(to_json(call.doc), call.number, call.date, call.locale,
                                             true, documents, &cache, held);
    Answer answer{put_back(parts.json.view(), parts.json_spans, json, left_out_entry), {}, {}};
    held.json = true;
    if (parts.client_html) {
      answer.client_html = put_back(*parts.client_html, parts.client_blocks, client);
      held.client = true;
    }
    if (parts.internal_html) {
      answer.internal_html = put_back(*parts.internal_html, parts.internal_blocks, internal);
      held.internal = true;
    }
    return answer;
  }
};

TEST(BlockCache, RandomEditsOfEveryFixtureAnswerAsAFreshPreview) {
  const std::filesystem::path fixtures(CORVANE_FIXTURES);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures))
    if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  int read = 0;
  for (const std::string& name : names) {
    auto doc = read_doc(testing::read_fixture(name));
    if (!doc) continue;
    ++read;
    std::mt19937 random(20240601);
    PreviewCache cache;
    KeepingReader reader;
    Call call{std::move(*doc)};
    // Enough items that an edit leaves some alone before and after it.
    auto& items = call.doc.draft.items;
    for (std::size_t given = items.size(), k = 0; given > 0 && items.size() < 6; ++k)
      items.push_back(Item(items[k % given]));
    for (int step = 0; step < 60; ++step) {
      const RandomEdit& edit = random_edits()[pick(random, random_edits().size())];
      SCOPED_TRACE(name + ", edit " + std::to_string(step) + ": " + edit.what);
      edit.apply(call, random);
      const auto documents = static_cast<Documents>(pick(random, 3));
      const PreviewParts fresh = preview(call, nullptr);
      const PreviewParts kept = preview(call, &cache, documents);
      ASSERT_EQ(kept.json.view(), fresh.json.view());
      if (documents != Documents::internal) ASSERT_EQ(kept.client_html, fresh.client_html);
      if (documents != Documents::client) ASSERT_EQ(kept.internal_html, fresh.internal_html);
      // The same, handed over without what the reader keeps.
      const KeepingReader::Answer read = reader.preview(call, documents);
      ASSERT_EQ(read.json, fresh.json.view());
      if (documents != Documents::internal) ASSERT_EQ(read.client_html, fresh.client_html);
      if (documents != Documents::client) ASSERT_EQ(read.internal_html, fresh.internal_html);
    }
  }
  EXPECT_GE(read, 10) << "the fixtures read as quotations";
}

}  // namespace
}  // namespace corvane
