#pragma once
// Rounding and number texts used by pricing and its messages. They give the same answers
// natively and in WebAssembly: plain IEEE arithmetic and correctly rounded printf.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// Rounds to the cent with halves away from zero, on the binary value as it is.
double round2(double x);

// a ÷ b as IEEE 754 defines it, also for a zero divisor (±infinity, or NaN for 0 ÷ 0), which
// C++ leaves undefined.
double divide(double a, double b);

// Non-finite values become 0; every other value is kept.
double finite_or_zero(double x);

bool finite_positive(double x);
bool finite_not_negative(double x);

// Fixed decimals ("%.Nf" on the binary value), the C locale's form.
std::string fixed_decimals(double x, int decimals);

// Three decimals without trailing zeros and point; "-0" is shown as "0" (0.12345 → "0.123").
std::string number_display(double x);

// The absolute value with two decimals, grouped by three with ",", "-" for a negative value.
std::string money_display(double x);

}  // namespace corvane
