#pragma once
// How the documents show numbers: the number display (up to three decimals), money (two
// decimals, "," thousands) and percentages.

#include <string>

namespace corvane::quote {

std::string number_text(double value);
std::string money_text(double value);
// value × 100 with the number display, then "%".
std::string percent_text(double fraction);

}  // namespace corvane::quote
