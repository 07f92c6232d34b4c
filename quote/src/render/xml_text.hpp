#pragma once
// Texts as the workbook's XML parts carry them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::xlsx {

// A cell text in the spreadsheet's own escaping: characters that XML 1.0 cannot carry
// (controls other than tab, line feed and carriage return; U+FFFE, U+FFFF) become _xHHHH_,
// and a literal _xHHHH_ keeps its meaning by writing its underscore as _x005F_, so that
// spreadsheet programs read back exactly the text given. Not yet XML-escaped.
std::string cell_text(std::string_view text);

// The length as spreadsheet programs count it (UTF-16 code units), or nothing when the text
// is not valid UTF-8.
std::optional<std::size_t> utf16_length(std::string_view text);

}  // namespace corvane::xlsx
