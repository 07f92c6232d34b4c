// Small text helpers over UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Without leading and trailing white space (the Unicode White_Space characters, among them
// the no-break and ideographic spaces).
std::string_view trim(std::string_view text);

}  // namespace corvane
