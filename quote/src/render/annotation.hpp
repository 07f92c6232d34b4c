#pragma once
// Annotated values: every figure, table row and list of the documents carries attributes
// naming the inputs it edits and the output it shows, so that the editor can edit the
// quotation through the page and the compare can find figures in two versions.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "html.hpp"
#include "labels.hpp"

namespace corvane::quote {

struct Annotation {
  std::vector<std::string> inputs;  // data-f: the input paths this value edits
  std::string derived;              // data-d: the output figure shown
  std::string set;                  // data-set: where a typed value for the figure goes
  bool incl = false;                // data-incl: shown including VAT
  bool hand = false;                // data-hand: set by hand (its input is `hand_input`)
  std::string hand_input;           // the hand-set input, also listed in `inputs`
  std::string computed;             // data-computed: what the engine computed instead
  bool pct = false;                 // data-pct: a fraction shown as a percentage
  std::vector<std::string> rows;    // data-row: the list rows an element stands for
  std::string list;                 // data-list: the list an element renders
  std::optional<std::size_t> item;  // data-item: the item index

  static Annotation input(std::string path);
  static Annotation output(std::string path);
};

// How a derived figure is computed, for the editor's explanations.
struct Explanation {
  std::string text;
  std::string inputs;  // the input paths, separated by spaces

  // Adds a path to `inputs`, as a list attribute joins its words: an empty one at the start
  // adds nothing.
  void add_input(std::string_view path) {
    if (!inputs.empty()) inputs += ' ';
    inputs += path;
  }
};
using Explainer = std::function<std::optional<Explanation>(std::string_view derived_path)>;

// Which derived figures the quote can show: those of failed items and the totals of an
// incomplete quotation are shown as "—".
struct Availability {
  std::vector<bool> line_ok;
  bool complete = false;
  bool valid_until_empty = false;

  bool shows(std::string_view derived_path) const;
};

struct RenderContext {
  const Labels& labels;
  bool client = true;
  bool interactive = false;
  Availability available;
  Explainer explain;  // empty: no formula texts
  // The derived figures whose formula the document carries already. A figure shown more than
  // once (a line's costs in the summary, its card's tables and its roll-up) carries its formula
  // on its first element only; the editor finds it there from the others.
  std::shared_ptr<std::unordered_set<std::string>> explained =
      std::make_shared<std::unordered_set<std::string>>();
};

inline constexpr std::string_view kMissing = "—";

// One piece of a path: a name or an index.
class PathPiece {
 public:
  PathPiece(const char* name) : name_(name) {}
  PathPiece(std::string_view name) : name_(name) {}
  PathPiece(const std::string& name) : name_(name) {}
  PathPiece(std::size_t index);

  std::string_view text() const { return digits_ ? std::string_view(digit_text_, digits_) : name_; }

 private:
  std::string_view name_;
  char digit_text_[20];
  std::size_t digits_ = 0;
};

// The pieces written one after the other, in one allocation: the documents make a path for
// nearly every value. path_of({"pricing.materials.", 2, ".grade"}) is
// "pricing.materials.2.grade".
std::string path_of(std::initializer_list<PathPiece> pieces);

// The paths of item i's inputs ("draft.items.<i>.<rest>") and of its priced line's figures
// ("line.<i>.<rest>"); item_path(3, "sheet_parts.", 1, ".qty") is
// "draft.items.3.sheet_parts.1.qty".
template <class... Rest>
std::string item_path(std::size_t i, const Rest&... rest) {
  return path_of({"draft.items.", i, ".", rest...});
}
template <class... Rest>
std::string line_path(std::size_t i, const Rest&... rest) {
  return path_of({"line.", i, ".", rest...});
}

// Writes the annotation attributes in their fixed order onto an open start tag, as they
// stand (no trimming); for rows, lists and other elements that are not values.
void write_annotation(html::Builder& out, const Annotation& annotation);

// Writes one value with its annotation, trimmed for the document and its interactivity:
// "—" for an unavailable figure, an empty slot for an empty editable value.
void write_value(html::Builder& out, const RenderContext& context, Annotation annotation,
                 std::string_view text);

// The label that titles the empty slot of an input path.
std::string_view empty_slot_label(const Labels& labels, std::string_view path);

}  // namespace corvane::quote
