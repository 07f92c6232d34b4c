#pragma once
// The two HTML documents of a priced quotation: the client quotation that goes to the
// customer, and the internal cost breakdown that stays in the company. Both are standalone
// A4 pages in the quote's language; interactive ones carry the editor's annotations.

#include <string>

#include "html.hpp"
#include "lib/records.hpp"

namespace corvane::quote {

// `form` json_string answers the document escaped as the contents of a JSON string.
std::string render_client(const Quote& quote, bool interactive,
                          html::Form form = html::Form::html);
std::string render_internal(const Quote& quote, bool interactive,
                            html::Form form = html::Form::html);

}  // namespace corvane::quote
