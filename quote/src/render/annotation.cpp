/*
 * Puts values on the page together with the attributes that name their inputs and outputs.
 * write_value takes its own copy of an annotation, swaps the text of an unavailable figure for the
 * dash, trims the copy for the document, may ask the context for a formula, and then writes plain
 * text, an annotated span or an empty slot. The availability check has to come before the
 * trimming, because it relies on the hand mark that trimming can clear. The only state kept
 * between calls is the context's shared set of figures already explained.
 */
#include "annotation.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <utility>

#include "lib/text_buffer.hpp"
#include "text.hpp"

namespace corvane::quote {
namespace {

using render_text::is_blank;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool is_index(std::string_view segment) {
  return !segment.empty() && std::all_of(segment.begin(), segment.end(),
                                         [](char c) { return c >= '0' && c <= '9'; });
}

// Cuts at every dot and keeps empty pieces, so the result has at least one element: "a..b" gives
// "a", "" and "b", and an empty path gives one empty piece. The views point into `path`, which has
// to outlive them.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (true) {
    std::size_t dot = path.find('.', at);
    out.push_back(path.substr(at, dot == std::string_view::npos ? dot : dot - at));
    if (dot == std::string_view::npos) return out;
    at = dot + 1;
  }
}

// Attributes appear only for fields that are set. The item is tested as an optional, so index 0 is
// still written.
void write_attributes(html::Builder& out, const Annotation& a, const Explanation* formula) {
  if (!a.inputs.empty()) out.attr("data-f", a.inputs);
  if (!a.derived.empty()) out.attr("data-d", a.derived);
  if (!a.set.empty()) out.attr("data-set", a.set);
  if (a.incl) out.bare("data-incl");
  if (a.hand) out.bare("data-hand");
  if (!a.computed.empty()) out.attr("data-computed", a.computed);
  if (a.pct) out.bare("data-pct");
  if (!a.rows.empty()) out.attr("data-row", a.rows);
  if (!a.list.empty()) out.attr("data-list", a.list);
  if (a.item) out.attr("data-item", std::to_string(*a.item));
  if (formula) {
    out.attr("data-formula", formula->text);
    out.attr("data-inputs", formula->inputs);
  }
}

// Has to test the same fields as write_attributes: a value that has only a field left out here
// would be written as bare text and lose its attribute.
bool has_attributes(const Annotation& a, const Explanation* formula) {
  return !a.inputs.empty() || !a.derived.empty() || !a.set.empty() || a.incl || a.hand ||
         !a.computed.empty() || a.pct || !a.rows.empty() || !a.list.empty() || a.item ||
         formula;
}

// Drops what a document of this kind and interactivity does not carry.
void trim(Annotation& a, const RenderContext& context) {
  if (context.client) {
    a.set.clear();
    a.incl = false;
    // A hand price lists its input in both fields, so this takes it out of data-f while data-d
    // still names the figure. Other inputs of the value stay.
    if (!a.hand_input.empty()) std::erase(a.inputs, a.hand_input);
    if (!context.interactive) a.hand = false;
  }
  if (!context.interactive) a.computed.clear();
  if (!a.hand) a.computed.clear();
}

}  // namespace

PathPiece::PathPiece(std::size_t index) {
  // Twenty characters hold the largest 64-bit index (18446744073709551615), so the error code
  // needs no check. Zero still gives one digit, which matters because text() takes a digit count
  // of 0 to mean a name.
  const auto [end, ec] = std::to_chars(digit_text_, std::end(digit_text_), index);
  digits_ = static_cast<std::size_t>(end - digit_text_);
}

std::string path_of(std::initializer_list<PathPiece> pieces) {
  std::size_t size = 0;
  for (const PathPiece& piece : pieces) size += piece.text().size();
  std::string path(size, '\0');
  char* at = path.data();
  for (const PathPiece& piece : pieces) {
    copy_bytes(at, piece.text().data(), piece.text().size());
    at += piece.text().size();
  }
  return path;
}

Annotation Annotation::input(std::string path) {
  Annotation a;
  a.inputs.push_back(std::move(path));
  return a;
}

Annotation Annotation::output(std::string path) {
  Annotation a;
  a.derived = std::move(path);
  return a;
}

bool Availability::shows(std::string_view path) const {
  // line.<i>.<field>…: the figures of line i, shown when its item was priced.
  if (starts_with(path, "line.")) {
    const std::string_view rest = path.substr(5);
    const std::size_t dot = rest.find('.');
    if (dot != std::string_view::npos) {
      const std::string_view index_text = rest.substr(0, dot), field = rest.substr(dot + 1);
      // These fields are shown even for a failed item, so they are let through before the index is
      // looked at.
      if (field == "risk" || field == "manual_price" || field == "assumed") return true;
      std::size_t index = 0;
      const char* last = index_text.data() + index_text.size();
      auto [end, error] = std::from_chars(index_text.data(), last, index);
      // The whole segment has to be a number that fits: "2x", an empty segment or an overflowing
      // index makes the figure unavailable, as does an index past the end of line_ok.
      if (error != std::errc() || end != last) return false;
      return index < line_ok.size() && line_ok[index];
    }
  }
  if (path == "totals" || starts_with(path, "totals."))
    return complete || ends_with(path, "_count");
  if (path == "quote.valid_until") return !valid_until_empty;
  return true;
}

void write_annotation(html::Builder& out, const Annotation& annotation) {
  write_attributes(out, annotation, nullptr);
}

std::string_view empty_slot_label(const Labels& L, std::string_view path) {
  auto parts = segments(path);
  // With list indices gone, the last name and its parent choose the label:
  // "draft.items.3.sheet_parts.1.name" ends in sheet_parts and name, and "draft.items.0.confirm.1"
  // ends in confirm.
  std::erase_if(parts, is_index);
  if (parts.empty()) return L[label::to_fill_in];
  std::string_view name = parts.back();
  std::string_view parent = parts.size() >= 2 ? parts[parts.size() - 2] : std::string_view{};
  if (name == "name") {
    if (parent == "sheet_parts") return L[label::part];
    if (parent == "purchased") return L[label::purchased];
    if (parent == "outsourced") return L[label::outsourced];
    if (parent == "processes") return L[label::process];
    return L[label::product];
  }
  if (name == "note" && parent == "risks") return L[label::risk_notes];
  struct Named {
    std::string_view name;
    std::size_t label;
  };
  static constexpr Named kNamed[] = {
      {"company", label::customer},      {"contact", label::contact},
      {"phone", label::phone},           {"email", label::email},
      {"address", label::address},       {"project", label::project},
      {"inquiry_ref", label::inquiry_ref}, {"client_notes", label::notes},
      {"notes", label::notes},           {"questions", label::questions},
      {"assumptions", label::assumptions}, {"lead_time", label::lead_time},
      {"drawing_no", label::drawing_no}, {"spec", label::spec},
      {"material", label::material},     {"finish", label::finish},
      {"unit", label::unit},             {"remarks", label::remarks},
      {"delivery", label::delivery},     {"payment", label::payment},
      {"invoice", label::invoice},       {"packaging", label::packaging},
      {"warranty", label::warranty},     {"summary", label::summary},
      {"topic", label::topic},           {"detail", label::requirement},
      {"source", label::source},         {"file", label::file},
      {"content", label::content},       {"basis", label::basis},
      {"process", label::process},       {"confirm", label::to_confirm},
  };
  for (const auto& n : kNamed)
    if (n.name == name) return L[n.label];
  return L[label::to_fill_in];
}

void write_value(html::Builder& out, const RenderContext& context, Annotation a,
                 std::string_view text) {
  // A price set by hand is exempt, so it shows even when its line failed or the quotation is
  // incomplete.
  if (!a.hand && !a.derived.empty() && !context.available.shows(a.derived)) text = kMissing;
  trim(a, context);
  std::optional<Explanation> formula;
  if (context.interactive && !a.derived.empty() && context.explain &&
      context.explained->insert(a.derived).second)
    formula = context.explain(a.derived);
  const Explanation* f = formula ? &*formula : nullptr;

  // Only a blank value with exactly one input and no output becomes a clickable slot. Blank
  // supplier fields are left out and go on to the ordinary span below, with their attributes but
  // no class or title.
  if (context.interactive && a.inputs.size() == 1 && a.derived.empty() && is_blank(text) &&
      !starts_with(a.inputs[0], "pricing.supplier.")) {
    out.open("span").attr("class", "pq-empty");
    write_attributes(out, a, f);
    out.attr("title", empty_slot_label(context.labels, a.inputs[0])).close("span");
    return;
  }
  if (!has_attributes(a, f)) {
    out.text(text);
    return;
  }
  out.open("span");
  write_attributes(out, a, f);
  out.text(text).close("span");
}

}  // namespace corvane::quote
