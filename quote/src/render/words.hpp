#pragma once
// An amount of money in Chinese capital numerals, as printed under a quotation's total and
// in the workbook.

#include <string>

namespace corvane::quote {

// Rounds to the cent. Works on the decimal digits of the rounded value, so that amounts far
// beyond 64-bit integers are written out too; a value that is not finite gives "".
std::string amount_in_words(double amount);

}  // namespace corvane::quote
