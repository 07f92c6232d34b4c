#include "html.hpp"

#include <stdexcept>
#include <utility>

namespace corvane::html {

void escape_into(std::string& out, std::string_view text) {
  // Runs without a special character are copied whole: documents are mostly such runs.
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&#39;"; break;
      default: continue;
    }
    out.append(text.substr(from, i - from));
    out.append(entity);
    from = i + 1;
  }
  out.append(text.substr(from));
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
  Fragment f(std::move(out_));
  out_.clear();
  return f;
}

}  // namespace corvane::html
