/*
 * Looks for the exact argument and answers false without it, whatever the build; the error arises
 * only when it was asked for and not allowed.
 */
#include "lib/automation.hpp"

#include <algorithm>

namespace corvane {

Result<bool> automation_requested(const std::vector<std::string>& args, bool allowed_by_build) {
  const bool asked = std::find(args.begin(), args.end(), "--automation") != args.end();
  if (asked && !allowed_by_build) {
    return fail("--automation: this build cannot be driven over WebDriver (it was built without CORVANE_AUTOMATION)");
  }
  return asked;
}

}  // namespace corvane
