/*
 * Writes the frame and header of a quote document into one html::Builder. make_context comes
 * first, since its result carries the labels and the client and interactive flags that the writing
 * functions read. start_page then opens the article, render_header adds the brand, title and
 * facts, and finish_page closes what start_page opened, so the body has to be written between
 * those calls. Values go through write_value with an Annotation naming the field they come from,
 * as input for entered data and as output for the quote's own number and dates.
 */
#include "page.hpp"

#include <cctype>

#include "explain.hpp"
#include "stylesheet.hpp"
#include "text.hpp"

namespace corvane::quote {
namespace {

using render_text::first_characters;
using render_text::trimmed;

// Folds the case of text but not of prefix, so prefix must already be lower case.
// "DATA:image/PNG;" matches the prefix "data:image/png;".
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  // Besides ruling out short texts, this keeps text[k] in range in the loop.
  if (text.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(text[k])) != prefix[k]) return false;
  return true;
}

// The field name is appended to the supplier path, so "phone" is annotated as
// "pricing.supplier.phone". It must therefore be spelled as the record's field, not as a caption.
void supplier_value(html::Builder& out, const RenderContext& context, std::string_view field,
                    std::string_view text) {
  write_value(out, context, Annotation::input("pricing.supplier." + std::string(field)), text);
}

// Writes one dt and dd pair and has to be called inside an open dl. The pair is written for an
// empty text too, so the rows of the header stay in place.
void meta_pair(html::Builder& out, const RenderContext& context, std::size_t label_index,
               Annotation annotation, std::string_view text) {
  out.open("dt").text(context.labels[label_index]).close("dt");
  out.open("dd");
  write_value(out, context, std::move(annotation), text);
  out.close("dd");
}

void brand(html::Builder& out, const RenderContext& context, const Supplier& supplier) {
  out.open_class("div", "pq-brand");
  std::string_view logo = trimmed(supplier.logo);
  // The check needs the trimmed text, because it compares from the first character and a leading
  // space would make it fail.
  if (is_raster_data_url(logo)) {
    out.open("img").attr("class", "pq-logo").attr("src", logo).attr("alt", "");
    // The annotation is written between the attributes and end_start, while the img start tag is
    // still open. No close follows, as img is a void element.
    write_annotation(out, Annotation::input("pricing.supplier.logo"));
    out.end_start();
  } else {
    // The mark is decoration beside the written name, so it is hidden from screen readers.
    out.open("div").attr("class", "pq-mark").attr("aria-hidden", "true");
    out.text(monogram(supplier)).close("div");
  }
  out.open("div");
  out.open_class("div", "pq-brand__name");
  supplier_value(out, context, "name", supplier.name);
  out.close("div");
  // The name above is written even when blank, but a blank English name leaves out its whole line.
  if (!trimmed(supplier.name_en).empty()) {
    out.open_class("div", "pq-brand__en");
    supplier_value(out, context, "name_en", supplier.name_en);
    out.close("div");
  }
  // The order here is the order on the page, and the first member of each pair doubles as the
  // annotation's field name. Pointers avoid copying the strings.
  const std::pair<std::string_view, const std::string*> contact[] = {
      {"address", &supplier.address},
      {"phone", &supplier.phone},
      {"email", &supplier.email},
      {"website", &supplier.website}};
  // Tells whether the contact line has been opened. The first non-blank value opens it and later
  // ones put a separator in front, so a supplier with just a phone and a website gets "phone ·
  // website", and one with no contact facts gets no empty div.
  bool any = false;
  for (const auto& [field, value] : contact) {
    if (trimmed(*value).empty()) continue;
    if (!any) out.open_class("div", "pq-brand__contact");
    else out.raw("<span class=\"pq-sep\">·</span>");
    supplier_value(out, context, field, *value);
    any = true;
  }
  // Closes the contact line only if the loop opened it; otherwise the closes below would no longer
  // match their divs.
  if (any) out.close("div");
  out.close("div");
  out.close("div");
}

}  // namespace

RenderContext make_context(const Quote& quote, bool client, bool interactive) {
  // Positional initialisation: the values must follow the member order of RenderContext. The last
  // two members start empty and are filled below where needed.
  RenderContext context{labels_for(quote.locale), client, interactive, {}, {}};
  context.available.complete = quote.complete;
  context.available.valid_until_empty = quote.valid_until.empty();
  // One flag a line in the order of quote.lines, so a line's index finds its flag.
  for (const auto& line : quote.lines) context.available.line_ok.push_back(line.ok);
  // Explanations are prepared for interactive documents only. With ten lines the reserve below
  // asks for 4 * 10 + 64 = 104 places on the client sheet and 50 * 10 + 64 = 564 in the cost
  // breakdown.
  if (interactive) {
    context.explain = explain_derived(quote, context.labels);
    // Room at once for the figures of every line (some fifty a line in the cost breakdown, three
    // on the client sheet) and the order's, not by rehashing as the set fills.
    context.explained->reserve((client ? 4 : 50) * quote.lines.size() + 64);
  }
  return context;
}

// Decides on the start of the URL alone. The semicolon in each prefix ends the type name, so
// "data:image/png;base64,..." passes, while "data:image/svg+xml;..." and a web address do not.
bool is_raster_data_url(std::string_view url) {
  for (std::string_view type : {"png", "jpeg", "jpg", "gif", "webp"}) {
    std::string prefix = "data:image/" + std::string(type) + ";";
    if (starts_with_nocase(url, prefix)) return true;
  }
  return false;
}

// Takes the first word of the English name that has at least two capitals and no lower-case or
// non-ASCII letter, cut to four letters. "North ABCDE Ltd" gives "ABCD": "North" is passed over
// for its lower-case letters. Without such a word the first two characters of the trimmed name are
// used, which is empty for a blank name.
std::string monogram(const Supplier& supplier) {
  std::string_view rest = supplier.name_en;
  while (!rest.empty()) {
    std::size_t start = rest.find_first_not_of(" \t\n\r\f\v");
    // Only white space is left, so there is no further word.
    if (start == std::string_view::npos) break;
    rest = rest.substr(start);
    std::size_t end = rest.find_first_of(" \t\n\r\f\v");
    std::string_view word = rest.substr(0, end);
    // With no white space after the word, end is npos, and substr(npos) would throw; an empty rest
    // ends the loop instead.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);

    std::string letters;
    bool capitals = true;
    for (char c : word) {
      // As unsigned, the bytes of a multi-byte UTF-8 character are 0x80 or more; as a signed char
      // they would be negative and miss the test below.
      auto u = static_cast<unsigned char>(c);
      // Digits and punctuation are dropped without disqualifying the word, so "X-RAY" gives
      // "XRAY". A word such as "A1" is left with one letter, too few to be used.
      if (u >= 'A' && u <= 'Z') letters += c;
      else if ((u >= 'a' && u <= 'z') || u >= 0x80) capitals = false;
    }
    if (capitals && letters.size() >= 2) return letters.substr(0, 4);
  }
  return std::string(first_characters(trimmed(supplier.name), 2));
}

void start_page(html::Builder& out, const RenderContext& context, std::string_view title) {
  out.raw("<!doctype html>\n");
  out.open("html").attr("lang", context.labels[label::lang]).end_start().raw("\n");
  out.raw("<head>\n");
  out.raw("<meta charset=\"utf-8\">\n");
  out.raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  out.raw("<meta name=\"generator\" content=\"VORN Corvane · Tavelo\">\n");
  out.open("title").text(title).close("title").raw("\n");
  // Written raw because browsers do not decode entities inside a style element; an escaped ">"
  // would break the child selectors.
  out.raw("<style>").raw(kStylesheet).raw("</style>\n");
  out.raw("</head>\n");
  out.raw("<body>\n");
  // The class "pq" is needed in both cases, as the stylesheet's rules and colour variables hang on
  // it. The second class tells the client sheet from the internal document.
  out.open("article").attr("class", context.client ? "pq pq-client" : "pq pq-internal");
  out.end_start();
}

// Must be the last call on the builder, since take() hands over its content. Elements opened in
// the body have to be closed by then, or the article's end tag would not match.
std::string finish_page(html::Builder& out) {
  out.close("article").raw("\n");
  out.raw("</body>\n");
  out.raw("</html>");
  return out.take().str();
}

void render_header(html::Builder& out, const RenderContext& context, const Quote& quote,
                   const HeaderTitle& title) {
  out.open_class("header", "pq-head");
  brand(out, context, quote.supplier);
  out.open_class("div", "pq-title");
  // The main title is passed as text, while the alternative title is a fragment that already holds
  // markup and is appended as it is.
  out.element("div", "pq-title__main", title.main);
  out.open_class("div", "pq-title__alt").append(title.alt).close("div");
  // No badge element at all is written when the caller gives none.
  if (title.badge) out.element("div", "pq-badge", *title.badge);
  out.close("div");
  out.close("header");

  const Customer& customer = quote.draft.customer;
  out.open_class("div", "pq-meta");
  // Two separate lists, because pq-meta is a grid of two columns: the first list holds the
  // customer's facts, the second the quotation's.
  out.open("dl").end_start();
  meta_pair(out, context, label::customer, Annotation::input("draft.customer.company"),
            customer.company);
  meta_pair(out, context, label::contact, Annotation::input("draft.customer.contact"),
            customer.contact);
  meta_pair(out, context, label::phone, Annotation::input("draft.customer.phone"),
            customer.phone);
  meta_pair(out, context, label::email, Annotation::input("draft.customer.email"),
            customer.email);
  meta_pair(out, context, label::address, Annotation::input("draft.customer.address"),
            customer.address);
  out.close("dl");
  out.open("dl").end_start();
  // Number, date and validity are marked as output of the quote; the inquiry reference and project
  // further down come from the draft and are marked as input.
  meta_pair(out, context, label::number, Annotation::output("quote.number"), quote.number);
  meta_pair(out, context, label::date, Annotation::output("quote.date"), quote.date);
  meta_pair(out, context, label::valid_until, Annotation::output("quote.valid_until"),
            quote.valid_until);
  meta_pair(out, context, label::inquiry_ref, Annotation::input("draft.inquiry_ref"),
            quote.draft.inquiry_ref);
  meta_pair(out, context, label::project, Annotation::input("draft.project"),
            quote.draft.project);
  out.close("dl");
  out.close("div");
  out.raw("<div class=\"pq-rule\"></div>\n");
}

}  // namespace corvane::quote
