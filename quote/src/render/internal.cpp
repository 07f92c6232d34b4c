// The internal cost breakdown. This holds its frame: the header with the confidential
// badge, the warning that the page carries costs, and the footer; its sections (figures,
// rates, risks, requirements, item cards, purchasing, formulas) are rendered between them.

#include "documents.hpp"
#include "page.hpp"

namespace corvane::quote {

std::string render_internal(const Quote& quote, bool interactive) {
  RenderContext context = make_context(quote, false, interactive);
  const Labels& L = context.labels;
  html::Builder out;

  html::Builder alt;
  write_value(alt, context, Annotation::output("quote.number"), quote.number);
  render_header(out, context, quote, {L[label::cost_breakdown], alt.take(), L[label::confidential]});
  out.open_class("p", "pq-lead pq-warn").text(L[label::internal_only]).close("p");

  out.open_class("footer", "pq-foot");
  out.open("span").text(quote.number).close("span");
  out.open("span").text(quote.supplier.name).close("span");
  out.close("footer");

  std::string title = std::string(L[label::cost_breakdown]) + " " + quote.number;
  return render_page(context, title, out.take());
}

}  // namespace corvane::quote
