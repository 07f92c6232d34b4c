// The engine's three operations, shared by the command-line tool and the WebAssembly module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/date.hpp"
#include "lib/kept_item_texts.hpp"
#include "lib/records.hpp"
#include "lib/result.hpp"
#include "lib/text_buffer.hpp"

namespace corvane {

// The arguments every pricing call starts from, read and checked.
struct Inputs {
  Doc doc;
  std::string number;
  Date date;
  std::string locale;  // "en" selects English; anything else Chinese
};

// Failure texts: "not a quotation: <reason>", "date <date>: <reason>".
Result<Inputs> parse_inputs(std::string_view doc, std::string_view number, std::string_view date,
                            std::string_view locale);

// The figures of a quote that come straight from its inputs: pricing, number, dates, locale,
// draft, the terms in force, supplier and rates. Lines, totals and purchase are left empty.
// Inputs no longer needed are best moved in: the draft and pricing are taken over.
Quote start_quote(Inputs in);

// Compact JSON of the built-in pricing ("" should writing it ever fail).
std::string default_pricing_json();

// Compact JSON of a PreviewResult; never fails: unreadable inputs become its one error, and
// so does a fault inside the engine ("internal error: …"). The documents and the quote are
// there also when the quotation has errors.
std::string preview_json(std::string_view doc, std::string_view number, std::string_view date,
                         std::string_view locale, bool interactive);
// The same answer in the buffer it was written in, for a caller that takes its bytes as they
// are (the module hands them to the glue without a copy of some megabytes).
TextBuffer preview_json_buffer(std::string_view doc, std::string_view number,
                               std::string_view date, std::string_view locale, bool interactive);

struct PreviewCache;

// Which documents a preview renders; the issues and the quote are always whole.
enum class Documents { both, client, internal };

// The same answer with its two documents apart, for a caller that would otherwise read 4 MB
// of HTML back out of the JSON: `json` is the answer with client_html and internal_html null,
// the documents are their HTML (absent when the answer has none, or when `documents` leaves
// them out). Given a `cache`, an interactive preview copies the priced items, the item blocks
// and the items' JSON that are as they were in the last interactive preview made with it, and
// keeps its own for the next; the answer is the same byte for byte. Never fails either.
// `client_blocks` and `internal_blocks` then say where each document's item blocks stand and
// under which serial number they were written (a block copied from an earlier preview keeps
// its number), and `json_spans` the same of the quote's draft items, then of its lines, in
// `json`.
struct PreviewParts {
  TextBuffer json;
  std::optional<std::string> client_html;
  std::optional<std::string> internal_html;
  std::vector<TextSpan> client_blocks;
  std::vector<TextSpan> internal_blocks;
  std::vector<TextSpan> json_spans;
};
//
// `held` says what the caller keeps of the last answer made with `cache`, by serial number:
// each document's item blocks and the JSON's entries. What this answer copies from there is
// then left out (a span `left_out` where it would stand; in a document it takes no room, in the
// JSON a `0` stands in its place, `left_out_entry`, so that the JSON parses whole as it is) and
// the caller puts it back from what it keeps: an edit of one item hands over what it changed,
// not the document.
inline constexpr std::string_view left_out_entry = "0";
struct Held {
  bool client = false;
  bool internal = false;
  bool json = false;
};
PreviewParts preview_parts(std::string_view doc, std::string_view number, std::string_view date,
                           std::string_view locale, bool interactive,
                           Documents documents = Documents::both,
                           PreviewCache* cache = nullptr, Held held = {});

// The XLSX workbook, or the failure text. `now_ms` is the host's clock (creation time). A
// quotation with errors is refused with the agent texts of its errors joined by "; ".
Result<std::vector<std::uint8_t>> workbook(std::string_view doc, std::string_view number,
                                           std::string_view date, std::string_view locale,
                                           std::int64_t now_ms);

}  // namespace corvane
