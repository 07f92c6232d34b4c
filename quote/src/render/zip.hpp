#pragma once
// A ZIP archive writer for the workbook package: entries are stored uncompressed, each with
// its CRC-32, in the order added. Nothing here reads the clock: the entries' time stamp is
// given, so the same entries always give the same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace corvane::zip {

std::uint32_t crc32(std::string_view bytes);

// A time stamp in the archive's own form (MS-DOS date and time, two-second steps, years
// 1980-2107; earlier times are written as 1980-01-01 00:00, later ones as the last).
struct DosTime {
  std::uint16_t time = 0;
  std::uint16_t date = (1 << 5) | 1;
};
DosTime dos_time(std::int64_t unix_ms);

class Writer {
 public:
  explicit Writer(DosTime stamp) : stamp_(stamp) {}
  // Names are paths inside the archive ("xl/workbook.xml"); a name given twice, an empty
  // one and one beyond the format's limits are refused when the archive is finished.
  void add(std::string name, std::string bytes);
  // The whole archive; fails when it would need the 64-bit extensions.
  Result<std::vector<std::uint8_t>> finish() const;

 private:
  struct Entry {
    std::string name;
    std::string bytes;
  };
  DosTime stamp_;
  std::vector<Entry> entries_;
};

}  // namespace corvane::zip
