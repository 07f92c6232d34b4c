#pragma once
// The two HTML documents of a priced quotation: the client quotation that goes to the
// customer, and the internal cost breakdown that stays in the company. Both are standalone
// A4 pages in the quote's language; interactive ones carry the editor's annotations.

#include <string>

#include "block_cache.hpp"
#include "html.hpp"
#include "lib/records.hpp"

namespace corvane::quote {

// `form` json_string answers the document escaped as the contents of a JSON string. Given
// `blocks` (begun with the quote's item keys), the item blocks are copied from its last
// render where they are unchanged and kept there for the next: the text is the same.
std::string render_client(const Quote& quote, bool interactive,
                          html::Form form = html::Form::html, BlockCache* blocks = nullptr);
std::string render_internal(const Quote& quote, bool interactive,
                            html::Form form = html::Form::html, BlockCache* blocks = nullptr);

}  // namespace corvane::quote
