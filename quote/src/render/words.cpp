/*
 * Writes an amount of money in the formal Chinese numerals used on financial documents.
 * amount_in_words rounds to whole cents once, as a digit string, and takes yuan, jiao and fen from
 * that string, so the parts cannot disagree through separate rounding. write_yuan cuts the yuan
 * into groups of four digits, as Chinese counts by ten thousands, and write_group spells each
 * group that is not zero. Zeros between written digits collapse into a single 零, and trailing ones
 * are left out.
 */
#include "words.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace corvane::quote {
namespace {

// Indexed by the digit's value; the two tables below by the place within a group and by the
// group's rank, both counted from the right.
constexpr std::string_view kDigits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
constexpr std::string_view kPositions[] = {"", "拾", "佰", "仟"};
constexpr std::string_view kGroups[] = {"", "万", "亿", "万亿"};

// The whole number of cents as decimal digits, without leading zeros ("0" for none).
std::string cents_digits(double amount) {
  // Drops the sign, which amount_in_words adds itself, and rounds halves away from zero.
  double cents = std::round(std::fabs(amount) * 100.0);
  // Room for "%.0f", which writes no exponent: the largest finite double has 309 digits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", cents);
  return buffer;
}

// One group of up to four digits (most significant first), already known to be non-zero.
void write_group(std::string& out, std::string_view group, bool after_written) {
  int value = 0;
  for (char c : group) value = value * 10 + (c - '0');
  // A group below 1000 has a gap in front of it, which is read as 零 if something was written
  // before: 100500 is 壹拾万零伍佰. The first group gets none.
  if (after_written && value < 1000) out += kDigits[0];
  bool zero_run = false;
  bool seen = false;
  for (std::size_t k = 0; k < group.size(); ++k) {
    int digit = group[k] - '0';
    std::size_t position = group.size() - 1 - k;
    if (digit == 0) {
      // Zeros at the start of the group do not count, as the test above has dealt with them. Zeros
      // at its end are never written, because the mark is used only in front of a later non-zero
      // digit: 1005 is 壹仟零伍, 1200 is 壹仟贰佰.
      zero_run = seen;
      continue;
    }
    if (zero_run) out += kDigits[0];
    zero_run = false;
    seen = true;
    out += kDigits[digit];
    out += kPositions[position];
  }
}

void write_yuan(std::string& out, std::string_view yuan) {
  // Only the first group may be short: "1234567" makes (7 + 3) / 4 = 2 groups, the first of 7 - 4
  // = 3 digits, so "123" and "4567".
  std::size_t groups = (yuan.size() + 3) / 4;
  std::size_t first = yuan.size() - (groups - 1) * 4;
  bool written = false;
  std::size_t at = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    std::size_t width = g == 0 ? first : 4;
    std::string_view group = yuan.substr(at, width);
    at += width;
    // A zero group is left out together with its unit; the 零 then comes from the next group that
    // is written, so 100000001 is 壹亿零壹.
    if (group.find_first_not_of('0') == std::string_view::npos) continue;
    write_group(out, group, written);
    std::size_t rank = groups - 1 - g;
    out += kGroups[rank < 3 ? rank : 3];
    written = true;
  }
}

}  // namespace

std::string amount_in_words(double amount) {
  // Infinity and NaN have no digits to spell, so they give an empty text.
  if (!std::isfinite(amount)) return "";
  std::string digits = cents_digits(amount);
  // Ensures one yuan digit and two for the cents, which the substr and index steps below need:
  // five cents are "5" and become "005".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string_view all = digits;
  std::string_view yuan = all.substr(0, all.size() - 2);
  int jiao = all[all.size() - 2] - '0';
  int fen = all[all.size() - 1] - '0';
  bool any_yuan = yuan.find_first_not_of('0') != std::string_view::npos;
  if (any_yuan) yuan = yuan.substr(yuan.find_first_not_of('0'));

  std::string out;
  // A negative amount that rounds to nothing is not written as "负零元整".
  if (amount < 0 && (any_yuan || jiao != 0 || fen != 0)) out += "负";
  if (any_yuan) {
    write_yuan(out, yuan);
    out += "元";
    // 整 is added only when there are neither jiao nor fen, so 12.50 ends in 伍角 and 12.00 in 元整.
    if (jiao != 0) {
      out += kDigits[jiao];
      out += "角";
      if (fen != 0) {
        out += kDigits[fen];
        out += "分";
      }
    } else if (fen != 0) {
      // The missing jiao is marked by 零: 12.05 is 壹拾贰元零伍分.
      out += kDigits[0];
      out += kDigits[fen];
      out += "分";
    } else {
      out += "整";
    }
    return out;
  }
  // Also reached by amounts that round to nothing, such as 0.004.
  if (jiao == 0 && fen == 0) return out + "零元整";
  if (jiao != 0) {
    out += kDigits[jiao];
    out += "角";
  }
  // Below one yuan no 元 is written and a missing jiao gets no 零, so 0.05 is simply 伍分.
  if (fen != 0) {
    out += kDigits[fen];
    out += "分";
  }
  return out;
}

}  // namespace corvane::quote
