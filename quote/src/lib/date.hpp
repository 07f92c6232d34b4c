// Calendar dates of quotations: read as YYYY-MM-DD, written back the same way, moved by days.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace corvane {

struct Date {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1-12
  std::uint32_t day = 1;    // 1-31

  friend bool operator==(const Date&, const Date&) = default;
};

// Reads "%Y-%m-%d": a year of up to four digits (more with an explicit sign), a month and a
// day of one or two digits. Errors: "premature end of input", "trailing input", "input
// contains invalid characters", "input is out of range".
Result<Date> parse_date(std::string_view text);

// YYYY-MM-DD; years outside 0-9999 carry their sign ("+12345-01-01", "-0001-01-01").
std::string format_date(const Date& date);

// The date `days` later, or an error when it leaves the calendar's range.
Result<Date> add_days(const Date& date, std::int64_t days);

}  // namespace corvane
