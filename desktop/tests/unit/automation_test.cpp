/*
 * Runs command lines against builds that do and don't allow automation, and tells three outcomes
 * apart: driven, not driven, and refused with an error.
 */
#include "lib/automation.hpp"

#include <gtest/gtest.h>

namespace {

// driven has no meaning when ok is false, since a refusal holds an error and no value; the loop
// reads one or the other.
struct Case {
  const char* name;
  std::vector<std::string> args;
  bool allowed_by_build;
  bool ok;
  bool driven;
};

TEST(Automation, OnlyABuildThatAllowsItIsDriven) {
  const Case cases[] = {
      {"no arguments", {}, false, true, false},
      {"asked in a test build", {"--automation"}, true, true, true},
      {"asked among other arguments", {"--verbose", "--automation"}, true, true, true},
      {"a test build started normally", {"--verbose"}, true, true, false},
      {"asked of a release build", {"--automation"}, false, false, false},
      {"only the whole argument asks", {"--automation=1", "automation"}, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto driven = corvane::automation_requested(c.args, c.allowed_by_build);
    ASSERT_EQ(driven.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*driven, c.driven);
    } else {
      EXPECT_NE(driven.error().find("CORVANE_AUTOMATION"), std::string::npos) << driven.error();
    }
  }
}

}  // namespace
