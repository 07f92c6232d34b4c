// The XLSX workbook of a complete priced quotation: the quotation as the customer sees it,
// the cost of every item, every costed line and the purchasing list.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/records.hpp"
#include "lib/result.hpp"

namespace corvane {

// The workbook's bytes, or the XLSX writer's failure with its causes joined by ": ".
// `now_ms` is the creation time written into the document properties.
Result<std::vector<std::uint8_t>> build_workbook(const Quote& quote, std::int64_t now_ms);

}  // namespace corvane
