#include "lib/workbook.hpp"

namespace corvane {

Result<std::vector<std::uint8_t>> build_workbook(const Quote&, std::int64_t) {
  // The sheets are not written yet: say so rather than answer an empty file.
  return Error{"the workbook is not available in this build"};
}

}  // namespace corvane
