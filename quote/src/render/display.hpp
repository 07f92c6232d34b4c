#pragma once
// How the documents show figures: the number and money displays of pricing, and fractions as
// percentages.

#include <string>

#include "preview/numbers.hpp"

namespace corvane::quote {

// value × 100 with the number display, then "%" (0.13 → "13%").
std::string percent_text(double fraction);

}  // namespace corvane::quote
