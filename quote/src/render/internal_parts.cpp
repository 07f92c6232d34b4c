/*
 * Turns figures, table headings and row paths into the HTML of the breakdown's sections. Figures
 * are formatted first and then pass through value() with an output or input annotation, while
 * headings are plain text.
 */
#include "internal_parts.hpp"

#include "display.hpp"

namespace corvane::quote {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::high: return "high";
    case Level::medium: return "medium";
    case Level::low: return "low";
    case Level::none: break;
  }
  // Also reached by a value outside the enum.
  return "none";
}

void DocumentWriter::money(std::string derived, double amount) {
  value(Annotation::output(std::move(derived)), money_display(amount));
}

void DocumentWriter::number(std::string derived, double amount) {
  value(Annotation::output(std::move(derived)), number_display(amount));
}

void DocumentWriter::percent(std::string derived, double fraction) {
  Annotation a = Annotation::output(std::move(derived));
  // The mark must be set before the annotation is moved into value().
  a.pct = true;
  value(std::move(a), percent_text(fraction));
}

void DocumentWriter::percent_input(std::string path, double fraction) {
  Annotation a = Annotation::input(std::move(path));
  a.pct = true;
  value(std::move(a), percent_text(fraction));
}

void DocumentWriter::thead(std::initializer_list<Heading> headings) {
  out_.raw("<thead><tr>");
  for (const Heading& h : headings) th(h.label, h.right);
  out_.raw("</tr></thead>");
}

void DocumentWriter::th(std::size_t label_index, bool right) { th_text(L[label_index], right); }

void DocumentWriter::th_text(std::string_view text, bool right) {
  out_.open("th");
  if (right) out_.attr("class", "pq-r");
  out_.text(text).close("th");
}

void DocumentWriter::list_attr(std::string path) {
  // Writes an attribute, so callers must place it between open() and end_start().
  if (interactive()) out_.attr("data-list", path);
}

void DocumentWriter::row_open(std::string row_path, std::optional<std::size_t> item) {
  // The annotation holds only the row path and perhaps the item, no value; it too belongs inside
  // the start tag.
  Annotation row;
  row.rows.push_back(std::move(row_path));
  row.item = item;
  write_annotation(out_, row);
}

}  // namespace corvane::quote
