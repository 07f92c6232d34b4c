#pragma once
// Small text helpers of the renderers.

#include <string_view>

namespace corvane::quote::render_text {

std::string_view trimmed(std::string_view text);
inline bool is_blank(std::string_view text) { return trimmed(text).empty(); }
// The number of code points of a UTF-8 text, and its first `count` code points.
std::size_t characters(std::string_view text);
std::string_view first_characters(std::string_view text, std::size_t count);

}  // namespace corvane::quote::render_text
