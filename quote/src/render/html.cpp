#include "html.hpp"

#include <stdexcept>
#include <utility>

#include "lib/byte_scan.hpp"
#include "lib/escape_table.hpp"

namespace corvane::html {

namespace {

bool is_special(unsigned char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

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

}  // namespace

void escape_into(std::string& out, std::string_view text) { escape_runs(out, text); }
void escape_into(TextBuffer& out, std::string_view text) {
  escape_append(out, text, any_special, kHtmlEscapes);
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  escape_into(out, text);
  return out;
}

void Builder::finish_start() {
  if (in_start_) {
    out_ += '>';
    in_start_ = false;
  }
}

Builder& Builder::open(Lit tag) {
  finish_start();
  out_ += '<';
  out_ += tag.view();
  in_start_ = true;
  return *this;
}

Builder& Builder::attr(Lit name, std::string_view value) {
  // An attribute outside a start tag would be text; refuse it loudly in every build.
  if (!in_start_) throw std::logic_error("html: attribute outside a start tag");
  out_ += ' ';
  out_ += name.view();
  out_ += "=\"";
  escape_into(out_, value);
  out_ += '"';
  return *this;
}

Builder& Builder::attr(Lit name, const std::vector<std::string>& words) {
  if (!in_start_) throw std::logic_error("html: attribute outside a start tag");
  out_ += ' ';
  out_ += name.view();
  out_ += "=\"";
  bool any = false;
  for (const std::string& word : words) {
    if (any) out_ += ' ';
    escape_into(out_, word);
    any = any || !word.empty();
  }
  out_ += '"';
  return *this;
}

Builder& Builder::bare(Lit name) {
  if (!in_start_) throw std::logic_error("html: attribute outside a start tag");
  out_ += ' ';
  out_ += name.view();
  return *this;
}

Builder& Builder::end_start() {
  finish_start();
  return *this;
}

Builder& Builder::close(Lit tag) {
  finish_start();
  out_ += "</";
  out_ += tag.view();
  out_ += '>';
  return *this;
}

Builder& Builder::text(std::string_view text) {
  finish_start();
  escape_into(out_, text);
  return *this;
}

Builder& Builder::raw(Lit markup) {
  finish_start();
  out_ += markup.view();
  return *this;
}

Builder& Builder::append(const Fragment& fragment) {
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

Fragment Builder::take() {
  finish_start();
  return Fragment(out_.take());
}

}  // namespace corvane::html
