#pragma once
// What both documents share: the page frame around the body, and the header with the
// supplier's brand, the title and the customer and quotation facts.

#include <optional>
#include <string>
#include <string_view>

#include "annotation.hpp"
#include "html.hpp"
#include "lib/records.hpp"

namespace corvane::quote {

// The render context of one document of a quote.
RenderContext make_context(const Quote& quote, bool client, bool interactive);

// The page around a document, written in the document's own builder: `start_page` writes the
// doctype, the head with the stylesheet and the start of the article that holds the body;
// `finish_page` closes them and hands over the whole page.
void start_page(html::Builder& out, const RenderContext& context, std::string_view title);
std::string finish_page(html::Builder& out);

struct HeaderTitle {
  std::string_view main;
  html::Fragment alt;  // written by the caller, so that it can carry an annotation
  std::optional<std::string_view> badge;
};

// The header followed by its rule.
void render_header(html::Builder& out, const RenderContext& context, const Quote& quote,
                   const HeaderTitle& title);

// A logo is written only as a data URL of a raster image (no scripts inside an SVG, no
// outside address the saved file would fetch).
bool is_raster_data_url(std::string_view url);

// The letters of the brand mark shown when there is no logo.
std::string monogram(const Supplier& supplier);

}  // namespace corvane::quote
