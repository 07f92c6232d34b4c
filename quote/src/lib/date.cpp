/*
 * Reads, writes and shifts dates of the Gregorian calendar, extended backwards before its
 * introduction. parse_date works through the text from left to right with a Scanner and returns
 * the first error it meets. add_days turns the date into a day count, adds, and turns the sum
 * back, so month lengths and leap years need no handling of their own. Both hold their results to
 * the same range of years.
 */
#include "lib/date.hpp"

#include <cstdio>
#include <optional>

namespace corvane {
namespace {

// The calendar spans the years a quotation could ever carry, and keeps day counts far from
// any integer limit.
constexpr std::int64_t min_year = -262143;
constexpr std::int64_t max_year = 262142;

// These texts reach the user: the engine appends them to the date it could not read.
const Error premature{"premature end of input"};
const Error invalid{"input contains invalid characters"};
const Error out_of_range{"input is out of range"};
const Error trailing{"trailing input"};

// Holds a view of the text, not a copy, and cuts off the front whatever a successful call has
// read, so the calls must follow the order of the format.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool empty() const { return text_.empty(); }

  // One to max_digits decimal digits.
  Result<std::int64_t> number(std::size_t max_digits) {
    if (text_.empty()) return premature;
    std::size_t n = 0;
    std::int64_t value = 0;
    while (n < text_.size() && n < max_digits && text_[n] >= '0' && text_[n] <= '9') {
      // Tested before each multiplication, so the value never passes 26,214,209 however many
      // digits follow. That is still above max_year; parse_date does the exact check.
      if (value > (max_year * 10)) return out_of_range;
      value = value * 10 + (text_[n] - '0');
      ++n;
    }
    if (n == 0) return invalid;
    text_.remove_prefix(n);
    return value;
  }

  // An explicit sign lifts the limit of four digits. Without one, "12345-01-01" stops after 1234
  // and then fails on the 5, where a dash is due.
  Result<std::int64_t> signed_year() {
    if (!text_.empty() && (text_[0] == '-' || text_[0] == '+')) {
      const bool negative = text_[0] == '-';
      text_.remove_prefix(1);
      auto v = number(text_.size());
      if (!v) return v;
      return negative ? -*v : *v;
    }
    return number(4);
  }

  // Empty means success here, so a caller's `if (auto e = ...)` is the failure branch, the reverse
  // of Result.
  std::optional<Error> literal(char c) {
    if (text_.empty()) return premature;
    if (text_[0] != c) return invalid;
    text_.remove_prefix(1);
    return std::nullopt;
  }

 private:
  std::string_view text_;
};

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; parse_date checks it first.
std::uint32_t days_in_month(std::int64_t y, std::uint32_t m) {
  static constexpr std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 and back (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Years are counted from March, with January and February belonging to the year before, so that
  // a leap day falls at the very end.
  y -= m <= 2;
  // Division truncates towards zero; the shift by 399 makes it round down for negative years, so
  // that yoe stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days since 1 March: 1 April gives (153 * 1 + 2) / 5 = 31, 1 January gives 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 moves day 0 to 1970-01-01: that date gives 4 * 146097 +
  // 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

Date civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on the final day of the
  // 400 years: 146096 gives 145999 / 365 = 399, where 146000 would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp + (mp < 10 ? 3 : -9);
  const std::int64_t y = yoe + era * 400 + (m <= 2);
  return Date{static_cast<std::int32_t>(y), static_cast<std::uint32_t>(m),
              static_cast<std::uint32_t>(d)};
}

}  // namespace

Result<Date> parse_date(std::string_view text) {
  Scanner s(text);
  auto year = s.signed_year();
  if (!year) return Error{year.error()};
  if (auto e = s.literal('-')) return *e;
  auto month = s.number(2);
  if (!month) return Error{month.error()};
  // Has to precede days_in_month below, which relies on a valid month.
  if (*month < 1 || *month > 12) return out_of_range;
  if (auto e = s.literal('-')) return *e;
  auto day = s.number(2);
  if (!day) return Error{day.error()};
  if (*day < 1 || *day > 31) return out_of_range;
  if (!s.empty()) return trailing;
  if (*year < min_year || *year > max_year) return out_of_range;
  // Needs all three parts: 2023-02-29 passes the test against 31 and is refused only here.
  if (static_cast<std::uint32_t>(*day) > days_in_month(*year, static_cast<std::uint32_t>(*month)))
    return out_of_range;
  return Date{static_cast<std::int32_t>(*year), static_cast<std::uint32_t>(*month),
              static_cast<std::uint32_t>(*day)};
}

// In the signed form the width of 5 includes the sign, which leaves at least four digits for the
// year.
std::string format_date(const Date& date) {
  char buf[32];
  if (date.year >= 0 && date.year <= 9999)
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year), date.month,
                  date.day);
  else
    std::snprintf(buf, sizeof buf, "%+05d-%02u-%02u", static_cast<int>(date.year), date.month,
                  date.day);
  return buf;
}

Result<Date> add_days(const Date& date, std::int64_t days) {
  // Far beyond the calendar either way; keeps the sum below any overflow.
  constexpr std::int64_t span = 200'000'000;
  // The whole calendar is about 191.5 million days long, so no move that could end inside it is
  // refused here. The bound also keeps the year within 32 bits until the range check below.
  if (days > span || days < -span) return out_of_range;
  const Date moved = civil_from_days(days_from_civil(date.year, date.month, date.day) + days);
  if (moved.year < min_year || moved.year > max_year) return out_of_range;
  return moved;
}

}  // namespace corvane
