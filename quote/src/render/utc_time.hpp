#pragma once
// A moment given as milliseconds since 1970-01-01 00:00 UTC, as calendar fields in UTC
// (proleptic Gregorian calendar; times before the epoch fall on the right day).

#include <cstdint>

namespace corvane {

struct UtcTime {
  std::int64_t year = 1970;
  unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

UtcTime utc_time(std::int64_t unix_ms);

}  // namespace corvane
