/*
 * Splits a millisecond count into days and time of day, then turns the day number into a date by
 * integer arithmetic alone, without the C library's time functions or any time zone. Both steps
 * rest on division that rounds down, which keeps the time of day and the day within an era
 * non-negative before the epoch too.
 */
#include "utc_time.hpp"

namespace corvane {
namespace {

// Rounds down where C++ division rounds toward zero, for a positive b: -1 / 1000 is 0 with
// remainder -1, so the result is -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

UtcTime utc_time(std::int64_t unix_ms) {
  const std::int64_t seconds = floor_div(unix_ms, 1000);
  const std::int64_t days = floor_div(seconds, 86400);
  // In the range 0 to 86399 because days was rounded down: second -1 is day -1 and 86399, that is
  // 23:59:59.
  const std::int64_t of_day = seconds - days * 86400;
  UtcTime t;
  t.hour = static_cast<unsigned>(of_day / 3600);
  t.minute = static_cast<unsigned>(of_day / 60 % 60);
  t.second = static_cast<unsigned>(of_day % 60);

  // Days to a civil date, counted in 400-year eras from 0000-03-01.
  const std::int64_t z = days + 719468;
  // 400 Gregorian years have 146097 days. For 1970-01-01, z is 719468, which gives era 4 and day
  // 135080 of that era.
  const std::int64_t era = floor_div(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365, so the last day of a leap year does not spill
  // into the next. Day 135080 gives (135080 - 92 + 3 - 0) / 365 = 369.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // The day within a year that starts on 1 March, which puts the leap day last. The example gives
  // 135080 - 134774 = 306.
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March as 0: each five months from there have 153 days. Day 306 gives month 10 and,
  // below, day 306 - 306 + 1 = 1.
  const unsigned mp = (5 * doy + 2) / 153;
  t.day = doy - (153 * mp + 2) / 5 + 1;
  t.month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year begun in March, so they belong to the next calendar year:
  // 369 + 4 * 400 + 1 = 1970.
  t.year = static_cast<std::int64_t>(yoe) + era * 400 + (t.month <= 2 ? 1 : 0);
  return t;
}

}  // namespace corvane
