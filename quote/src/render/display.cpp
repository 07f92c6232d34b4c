/*
 * Scales a fraction by 100 before number_display formats it as a percentage.
 */
#include "display.hpp"

namespace corvane::quote {

std::string percent_text(double fraction) { return number_display(fraction * 100.0) + "%"; }

}  // namespace corvane::quote
