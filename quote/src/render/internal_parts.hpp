#pragma once
// What the sections of the internal cost breakdown share: the writer of annotated values
// over one document, and the item card.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "annotation.hpp"
#include "html.hpp"
#include "lib/records.hpp"

namespace corvane::quote {

// "high", "medium", "low" or "none".
std::string_view level_name(Level level);

class DocumentWriter {
 public:
  DocumentWriter(html::Builder& out, const RenderContext& context, const Quote& quote)
      : out_(out), context_(context), quote_(quote), L(context.labels) {}

 protected:
  bool interactive() const { return context_.interactive; }
  void value(Annotation annotation, std::string_view text) {
    write_value(out_, context_, std::move(annotation), text);
  }
  void input(std::string path, std::string_view text) {
    value(Annotation::input(std::move(path)), text);
  }
  void money(std::string derived, double amount);
  void number(std::string derived, double amount);
  void percent(std::string derived, double fraction);
  void percent_input(std::string path, double fraction);
  void heading(html::Lit tag, std::size_t label_index) {
    out_.open(tag).text(L[label_index]).close(tag);
  }
  struct Heading {
    std::size_t label;
    bool right = false;  // over a column of figures
  };
  // <thead><tr> with one heading cell per label </tr></thead>.
  void thead(std::initializer_list<Heading> headings);
  void th(std::size_t label_index, bool right = false);
  void th_text(std::string_view text, bool right = false);
  // An opened element carrying a list path (only in interactive documents).
  void list_attr(std::string path);
  void row_open(std::string row_path, std::optional<std::size_t> item = std::nullopt);

  html::Builder& out_;
  const RenderContext& context_;
  const Quote& quote_;
  const Labels& L;
};

// The cost card of item i.
void render_item_card(html::Builder& out, const RenderContext& context, const Quote& quote,
                      std::size_t i);

}  // namespace corvane::quote
