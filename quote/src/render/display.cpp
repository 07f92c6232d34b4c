#include "display.hpp"

#include <cmath>
#include <cstdio>

namespace corvane::quote {

std::string number_text(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string money_text(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(value));
  std::string plain = buffer;
  std::size_t point = plain.find('.');
  if (point == std::string::npos) return plain;  // inf or nan
  std::string whole = plain.substr(0, point);
  std::string grouped;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    if (k > 0 && (whole.size() - k) % 3 == 0) grouped += ',';
    grouped += whole[k];
  }
  bool zero = plain.find_first_not_of("0.") == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + grouped + plain.substr(point);
}

std::string percent_text(double fraction) { return number_text(fraction * 100.0) + "%"; }

}  // namespace corvane::quote
