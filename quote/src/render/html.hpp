#pragma once
// HTML builder whose escaping is structural: markup can only come from compile-time
// constants (`Lit`), every runtime text goes through the escaper, and an attribute value is
// always escaped and quoted. The documents are saved to disk and opened outside the
// program's sanitiser, so no customer text may ever reach them unescaped.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/text_buffer.hpp"

namespace corvane::html {

// A piece of markup fixed at compile time: tag and attribute names, fixed fragments such as
// "<br>", the stylesheet. The consteval constructor refuses anything built at run time.
class Lit {
 public:
  template <std::size_t N>
  consteval Lit(const char (&text)[N]) : text_(text, N - 1), json_plain_(json_plain(text_)) {}
  constexpr std::string_view view() const { return text_; }
  // Whether the markup can stand inside a JSON string as it is (no quote, backslash or
  // control character), worked out once, at compile time.
  constexpr bool is_json_plain() const { return json_plain_; }

 private:
  static constexpr bool json_plain(std::string_view text) {
    for (char c : text)
      if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
  }
  std::string_view text_;
  bool json_plain_;
};

// What a Builder writes: the document's HTML, or the same HTML escaped as the contents of a
// JSON string (for the preview's answer, which would otherwise escape the megabytes of both
// documents in a second pass).
enum class Form { html, json_string };

// Escapes & < > " ' for text and for double-quoted attribute values alike.
std::string escape(std::string_view text);
void escape_into(std::string& out, std::string_view text);

class Builder;

// Markup made by a Builder; it can be moved into another Builder of the same form, never
// made from a string.
class Fragment {
 public:
  Fragment() = default;
  const std::string& str() const& { return markup_; }
  std::string str() && { return std::move(markup_); }
  bool empty() const { return markup_.empty(); }

 private:
  friend class Builder;
  Fragment(std::string markup, Form form) : markup_(std::move(markup)), form_(form) {}
  std::string markup_;
  Form form_ = Form::html;
};

class Builder {
 public:
  explicit Builder(Form form = Form::html) : form_(form) {}
  Form form() const { return form_; }

  // Starts an element: "<tag"; attributes may follow until the next content call.
  Builder& open(Lit tag);
  // ` name="escaped value"`; only right after open().
  Builder& attr(Lit name, std::string_view value);
  // ` name="words"`: each escaped, separated by spaces (empty words at the start add none);
  // only right after open().
  Builder& attr(Lit name, const std::vector<std::string>& words);
  // ` name` (a bare attribute); only right after open().
  Builder& bare(Lit name);
  // Ends the start tag; needed before nothing else follows (void elements such as br, img).
  Builder& end_start();
  Builder& close(Lit tag);
  Builder& text(std::string_view text);
  Builder& raw(Lit markup);
  Builder& append(const Fragment& fragment);

  // Shorthands: <tag class="cls">text</tag>.
  Builder& element(Lit tag, Lit cls, std::string_view text);
  Builder& open_class(Lit tag, Lit cls);

  Fragment take();
  // Makes room for about `bytes` more at once.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  // Where the markup stands now, and the markup written since such a mark (a copy, to be
  // appended again later, in place of writing it anew).
  std::size_t mark();
  Fragment since(std::size_t mark);
  std::string_view str() const { return out_.view(); }

 private:
  void finish_start();
  void markup(Lit lit);
  void markup(std::string_view fixed);  // markup of the builder's own: no quote or backslash
  void escaped(std::string_view text);
  TextBuffer out_;
  Form form_;
  bool in_start_ = false;
};

}  // namespace corvane::html
