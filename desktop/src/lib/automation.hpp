#pragma once
// Whether the program was started to be driven over WebDriver.

#include <string>
#include <vector>

#include "platform/result.hpp"

namespace corvane {

// WebKitWebDriver starts the program with "--automation" (the browser arguments of its
// capabilities). Only a build made with CORVANE_AUTOMATION may be driven; any other build fails
// so started, rather than start a window nobody drives. Other arguments are not looked at.
Result<bool> automation_requested(const std::vector<std::string>& args, bool allowed_by_build);

}  // namespace corvane
