#include "numbers.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvane::quote {
namespace {

std::string non_finite_text(double x) {
    if (std::isnan(x)) return "NaN";
    return x < 0 ? "-Infinity" : "Infinity";
}

std::string print(const char* format, int precision, double x) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, precision, x);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, precision, x);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

}  // namespace

double round2(double x) { return std::round(x * 100) / 100; }

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0; }

bool finite_positive(double x) { return std::isfinite(x) && x > 0; }

bool finite_not_negative(double x) { return std::isfinite(x) && x >= 0; }

std::string shortest_decimal(double x) {
    if (!std::isfinite(x)) return non_finite_text(x);
    if (x == 0) return "0";
    // The fewest significant digits that read back as x; printf and strtod round correctly,
    // so this is the closest such decimal.
    std::string sci;
    for (int precision = 0; precision <= 16; ++precision) {
        sci = print("%.*e", precision, x);
        if (std::strtod(sci.c_str(), nullptr) == x) break;
    }
    const std::size_t e_at = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + e_at + 1);
    const bool negative = sci[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e_at; ++i) {
        if (sci[i] != '.') digits.push_back(sci[i]);
    }
    std::string out = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent >= 21 || exponent < -6) {
        out += digits.substr(0, 1);
        if (count > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        out += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return out;
}

std::string fixed_decimals(double x, int decimals) {
    if (!std::isfinite(x)) return non_finite_text(x);
    return print("%.*f", decimals, x);
}

std::string number_display(double x) {
    std::string text = fixed_decimals(x, 3);
    if (!std::isfinite(x)) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string money_display(double x) {
    if (!std::isfinite(x)) return non_finite_text(x);
    const std::string plain = fixed_decimals(std::fabs(x), 2);
    const std::size_t point = plain.find('.');
    std::string grouped;
    for (std::size_t i = 0; i < point; ++i) {
        if (i > 0 && (point - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(plain[i]);
    }
    return (x < 0 ? "-" : "") + grouped + plain.substr(point);
}

std::optional<std::uint32_t> checked_u32(double x) {
    if (!std::isfinite(x) || x < 0 || x > 4294967295.0 || std::floor(x) != x) return std::nullopt;
    return static_cast<std::uint32_t>(x);
}

}  // namespace corvane::quote
