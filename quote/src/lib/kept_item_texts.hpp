#pragma once
// What the last answer wrote for each item (a document's item blocks, the item's entries in the
// answer's JSON), so that the next answer copies the texts of the items an edit left alone
// instead of writing them again. Each item has a key, everything its texts are made from; a
// text is copied only under the same key, and only from an answer that was written to its end
// (one cut short may have kept some of an item's texts and not the others).
//
// Every text written gets a serial number, which a copy keeps, and the answer lists where each
// one stands and its number: a reader that kept the last answer's texts (the module's glue
// keeps them decoded and parsed) can take them from there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

struct TextSpan {
  std::size_t start = 0, size = 0;
  std::uint64_t serial = 0;
  // Copied from the last answer and left out of this one, for a reader that keeps the last
  // answer's texts by their numbers: it stands at `start` (what takes its room there, if
  // anything, is the answer's to say).
  bool left_out = false;
};

template <class Text, std::size_t Slots>
class KeptItemTexts {
 public:
  struct Kept {
    Text text;
    std::uint64_t serial;
  };

  // Starts an answer under these keys: the texts of items whose key is unchanged are kept to be
  // copied, all others are forgotten.
  void begin(const std::string& shared, const std::vector<std::string>& items) {
    std::vector<Entry> kept(items.size());
    spans_.clear();
    reused_ = 0;
    const bool same_shared = finished_ && shared == shared_;
    finished_ = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (same_shared && i < entries_.size() && entries_[i].key == items[i]) {
        kept[i] = std::move(entries_[i]);
        ++reused_;
      } else {
        kept[i].key = items[i];
      }
    }
    entries_ = std::move(kept);
    shared_ = shared;
  }
  void finish() { finished_ = true; }

  // Whether an answer begun under `shared` would copy item i's texts under `key`: asked before
  // it begins.
  bool shares(const std::string& shared) const { return finished_ && shared == shared_; }
  bool holds(std::size_t i, std::string_view key) const {
    if (!finished_ || i >= entries_.size() || entries_[i].key != key) return false;
    for (const auto& text : entries_[i].texts)
      if (!text) return false;
    return true;
  }

  // The kept text `slot` of item i, empty when there is none yet; null for an item the keys
  // did not name.
  std::optional<Kept>* slot(std::size_t i, std::size_t slot) {
    return i < entries_.size() ? &entries_[i].texts[slot] : nullptr;
  }
  // Keeps a text just written, under a new serial number.
  Kept& keep(std::optional<Kept>& slot, Text text) {
    slot = Kept{std::move(text), ++serial_};
    return *slot;
  }
  // Notes where a text stands in the answer.
  void place(std::size_t start, std::size_t size, std::uint64_t serial, bool left_out = false) {
    spans_.push_back({start, size, serial, left_out});
  }

  const std::vector<TextSpan>& spans() const { return spans_; }
  // How many items' texts were copied in the last answer (for tests and benchmarks).
  std::size_t reused() const { return reused_; }

 private:
  struct Entry {
    std::string key;
    std::array<std::optional<Kept>, Slots> texts;
  };
  std::string shared_;
  std::vector<Entry> entries_;
  std::vector<TextSpan> spans_;
  std::uint64_t serial_ = 0;
  std::size_t reused_ = 0;
  bool finished_ = false;
};

}  // namespace corvane
