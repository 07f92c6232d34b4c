// The pricing the engine carries, so a quotation can be priced before an organisation has
// set up its own library.
#pragma once

#include <vector>

#include "lib/records.hpp"

namespace corvane {

// A new complete Pricing each call.
Pricing builtin_pricing();
std::vector<ProcessStd> builtin_processes();
std::vector<CutRow> builtin_cutting();

}  // namespace corvane
