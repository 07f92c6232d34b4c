/*
 * Writes HTML through a Builder that escapes text and attribute values and remembers whether a
 * start tag is still open, adding its '>' when the next content arrives. A Builder works in one of
 * two forms: plain HTML, or the same HTML escaped as the contents of a JSON string. For the JSON
 * form a combined table applies both escapes in one pass. A Fragment cut from a Builder keeps its
 * form and can only be appended to a Builder of that form.
 */
#include "html.hpp"

#include <stdexcept>
#include <utility>

#include "lib/byte_scan.hpp"
#include "lib/escape_table.hpp"
#include "lib/json_escapes.hpp"

namespace corvane::html {

namespace {

bool is_special(unsigned char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

// Tests a whole word for the same five characters as is_special. The two must agree, since the
// scan is given both.
byte_scan::Word any_special(byte_scan::Word word) {
  using byte_scan::any_equal;
  return any_equal(word, '&') | any_equal(word, '<') | any_equal(word, '>') |
         any_equal(word, '"') | any_equal(word, '\'');
}

// Runs without a special character are copied whole: documents are mostly such runs.
template <class Out>
void escape_runs(Out& out, std::string_view text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t i = byte_scan::plain_run_end(text, from, any_special, is_special);
    out += text.substr(from, i - from);
    // Reached at once for empty text, and otherwise after the last run, when no special character
    // is left.
    if (i == text.size()) return;
    from = i + 1;
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
    }
  }
}

constexpr EscapeTable kHtmlEscapes = EscapeTable()
                                        .escape('&', "&amp;")
                                        .escape('<', "&lt;")
                                        .escape('>', "&gt;")
                                        .escape('"', "&quot;")
                                        .escape('\'', "&#39;");

// The HTML escapes, each then escaped for a JSON string: a text's bytes as they stand in
// the JSON string of a document.
constexpr EscapeTable html_in_json_escapes() {
  EscapeTable table;
  for (unsigned c = 0; c < 256; ++c) {
    const Replacement& html = kHtmlEscapes[static_cast<unsigned char>(c)];
    char as[EscapeTable::kLongest] = {};
    std::size_t size = 0;
    for (std::size_t i = 0; i < html.size; ++i) {
      // The HTML escape comes first and its bytes are then escaped for JSON. In the other order a
      // quote would become \" and then \&quot;, which is not a valid JSON escape.
      const Replacement& json = json::kStringEscapes[static_cast<unsigned char>(html.text[i])];
      for (std::size_t k = 0; k < json.size && size < sizeof as; ++k) as[size++] = json.text[k];
    }
    table.escape(static_cast<unsigned char>(c), std::string_view(as, size));
  }
  return table;
}

constexpr EscapeTable kHtmlInJsonEscapes = html_in_json_escapes();

// The scan has to stop at characters that either escape replaces, or the combined table would
// never see them.
byte_scan::Word any_special_in_json(byte_scan::Word word) {
  return any_special(word) | json::any_needs_escape(word);
}

}  // namespace

void escape_into(std::string& out, std::string_view text) { escape_runs(out, text); }

std::string escape(std::string_view text) {
  std::string out;
  // Escapes only lengthen the text, so this is the least it will need.
  out.reserve(text.size());
  escape_into(out, text);
  return out;
}

void Builder::markup(Lit lit) {
  if (form_ == Form::html || lit.is_json_plain()) out_ += lit.view();
  else escape_append(out_, lit.view(), json::any_needs_escape, json::kStringEscapes);
}

// Writes the text as it stands, so the caller must pass it in the Builder's form already, as attr
// does with its quotes.
void Builder::markup(std::string_view fixed) { out_ += fixed; }

void Builder::escaped(std::string_view text) {
  if (form_ == Form::html) escape_append(out_, text, any_special, kHtmlEscapes);
  else escape_append(out_, text, any_special_in_json, kHtmlInJsonEscapes);
}

// Everything that writes content calls this first; otherwise the content would land inside the
// start tag.
void Builder::finish_start() {
  if (in_start_) {
    out_ += '>';
    in_start_ = false;
  }
}

// The tag stays open for attr and bare; a parent's start tag still open is finished first.
Builder& Builder::open(Lit tag) {
  finish_start();
  out_ += '<';
  markup(tag);
  in_start_ = true;
  return *this;
}

Builder& Builder::attr(Lit name, std::string_view value) {
  // An attribute outside a start tag would be text; refuse it loudly in every build.
  if (!in_start_) throw std::logic_error("html: attribute outside a start tag");
  out_ += ' ';
  markup(name);
  markup(form_ == Form::html ? std::string_view("=\"") : std::string_view("=\\\""));
  escaped(value);
  markup(form_ == Form::html ? std::string_view("\"") : std::string_view("\\\""));
  return *this;
}

Builder& Builder::attr(Lit name, const std::vector<std::string>& words) {
  if (!in_start_) throw std::logic_error("html: attribute outside a start tag");
  out_ += ' ';
  markup(name);
  markup(form_ == Form::html ? std::string_view("=\"") : std::string_view("=\\\""));
  // A space is written once a non-empty word has come before, so leading empty words leave no
  // trace: "" and "a" give "a".
  bool any = false;
  for (const std::string& word : words) {
    if (any) out_ += ' ';
    escaped(word);
    any = any || !word.empty();
  }
  markup(form_ == Form::html ? std::string_view("\"") : std::string_view("\\\""));
  return *this;
}

Builder& Builder::bare(Lit name) {
  if (!in_start_) throw std::logic_error("html: attribute outside a start tag");
  out_ += ' ';
  markup(name);
  return *this;
}

Builder& Builder::end_start() {
  finish_start();
  return *this;
}

Builder& Builder::close(Lit tag) {
  finish_start();
  out_ += "</";
  markup(tag);
  out_ += '>';
  return *this;
}

Builder& Builder::text(std::string_view text) {
  finish_start();
  escaped(text);
  return *this;
}

Builder& Builder::raw(Lit markup_text) {
  finish_start();
  markup(markup_text);
  return *this;
}

Builder& Builder::append(const Fragment& fragment) {
  // Markup of the other form would be escaped once too few or too many times.
  if (fragment.form_ != form_) throw std::logic_error("html: fragment of another form");
  finish_start();
  out_ += fragment.markup_;
  return *this;
}

Builder& Builder::open_class(Lit tag, Lit cls) {
  return open(tag).attr("class", cls.view()).end_start();
}

Builder& Builder::element(Lit tag, Lit cls, std::string_view content) {
  return open_class(tag, cls).text(content).close(tag);
}

// The pending '>' is written before measuring, so it belongs to the text ahead of the mark and not
// to the fragment.
std::size_t Builder::mark() {
  finish_start();
  return out_.size();
}

// Copies the markup from the mark to the end; the Builder keeps it as well.
Fragment Builder::since(std::size_t mark) {
  finish_start();
  return Fragment(std::string(out_.view().substr(mark)), form_);
}

Fragment Builder::take() {
  finish_start();
  return Fragment(out_.take(), form_);
}

}  // namespace corvane::html
