/*
 * Pins down the text formats of the web update store and the rules for versions. The records are
 * parsed from literal JSON and written back, checking both what is refused and the exact text
 * produced. The version tests check the reason given for each malformed version and the order that
 * decides whether one version is newer than another.
 */
#include <gtest/gtest.h>

#include "web_update/semver.hpp"
#include "web_update/store_records.hpp"

using corvane::BundleMeta;
using corvane::SemVer;
using corvane::StateFile;

// A text that breaks one rule gives no state at all, never one with the readable keys filled in.
TEST(StateFile, ParsesOrRefusesAsAWhole) {
  StateFile full;
  full.active = "0.14.0";
  full.confirmed = true;
  full.launches = 4294967295u;
  full.staged = "0.15.0-beta.1";
  // The same version twice is kept twice: the list is not treated as a set.
  full.bad = {"0.13.5", "0.13.5"};
  StateFile defaults;
  defaults.launches = 1;
  struct Case {
    const char* name;
    std::string text;
    std::optional<StateFile> expected;
  };
  // Only confirmed and launches are required. Null counts as absent for active and staged, but not
  // for bad, which may be left out yet must be a list if present. Launches must be a whole number
  // of 32 bits: 4294967295 is the largest accepted and 4294967296 is refused, as is 1.0 despite
  // its value. White space may follow the object, but nothing else.
  const std::vector<Case> cases = {
      {"every key",
       R"({"active":"0.14.0","confirmed":true,"launches":4294967295,"staged":"0.15.0-beta.1","bad":["0.13.5","0.13.5"]})",
       full},
      {"optional keys absent, unknown ones ignored", R"({"confirmed":false,"launches":1,"extra":{"x":[1]}})", defaults},
      {"nulls for the optional texts", R"({"active":null,"confirmed":false,"launches":1,"staged":null})", defaults},
      {"trailing white space", "{\"confirmed\":false,\"launches\":1}\n\n  ", defaults},
      {"launches missing", R"({"active":"0.14.0","confirmed":false})", std::nullopt},
      {"confirmed missing", R"({"launches":0})", std::nullopt},
      {"launches negative", R"({"confirmed":false,"launches":-1})", std::nullopt},
      {"launches above 32 bits", R"({"confirmed":false,"launches":4294967296})", std::nullopt},
      {"launches fractional", R"({"confirmed":false,"launches":1.5})", std::nullopt},
      {"launches written as a float", R"({"confirmed":false,"launches":1.0})", std::nullopt},
      {"launches as text", R"({"confirmed":false,"launches":"1"})", std::nullopt},
      {"confirmed as a number", R"({"confirmed":0,"launches":1})", std::nullopt},
      {"active as a number", R"({"active":14,"confirmed":false,"launches":1})", std::nullopt},
      {"bad null", R"({"confirmed":false,"launches":1,"bad":null})", std::nullopt},
      {"bad holding a number", R"({"confirmed":false,"launches":1,"bad":["0.14.0",3]})", std::nullopt},
      {"text after the object", R"({"confirmed":false,"launches":1} x)", std::nullopt},
      {"two objects", R"({"confirmed":false,"launches":1}{})", std::nullopt},
      {"bad UTF-8 in a text", "{\"active\":\"0.14.\xff\",\"confirmed\":false,\"launches\":1}", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{\"confirmed\":false,\"launches\":1}", std::nullopt},
      {"an array", "[]", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StateFile::parse(c.text), c.expected);
  }
}

// Absent texts are written as null and not left out, an empty list stays on one line, and there is
// no newline at the end. The text is compared byte for byte, so a new key or another order shows
// up here.
TEST(StateFile, WritesIndentedTextInKeyOrder) {
  EXPECT_EQ(StateFile{}.serialise(),
            "{\n  \"active\": null,\n  \"confirmed\": false,\n  \"launches\": 0,\n  \"staged\": null,\n  \"bad\": []\n}");
  StateFile state;
  state.active = "0.14.0";
  state.confirmed = true;
  state.launches = 3;
  state.staged = "0.15.0";
  state.bad = {"0.13.9", "0.14.0-rc.1"};
  const std::string text = state.serialise();
  EXPECT_EQ(text,
            "{\n  \"active\": \"0.14.0\",\n  \"confirmed\": true,\n  \"launches\": 3,\n  \"staged\": \"0.15.0\",\n"
            "  \"bad\": [\n    \"0.13.9\",\n    \"0.14.0-rc.1\"\n  ]\n}");
  // What is written must read back as an equal state.
  EXPECT_EQ(StateFile::parse(text), state);
}

// Reading accepts the keys in any order and ignores unknown ones. An API number of 3 parses as
// well: whether the app supports it is not decided by the record.
TEST(BundleMeta, CompactTextAndBothKeysRequired) {
  EXPECT_EQ((BundleMeta{"0.14.0", 2}).serialise(), R"({"version":"0.14.0","native_api":2})");
  EXPECT_EQ(BundleMeta::parse(R"({"native_api":3,"version":"0.14.0","x":1})"), (BundleMeta{"0.14.0", 3}));
  EXPECT_EQ(BundleMeta::parse(R"({"version":"0.14.0"})"), std::nullopt);
  EXPECT_EQ(BundleMeta::parse(R"({"native_api":2})"), std::nullopt);
  EXPECT_EQ(BundleMeta::parse(R"({"version":"0.14.0","native_api":-2})"), std::nullopt);
}

TEST(SemVer, RefusesWithTheParsersReason) {
  // The install error quotes these reasons after "invalid version", so their wording is part of
  // what a caller sees. For "1.2" the minor number is blamed, because the dot that should follow
  // it is missing. The last case has twenty digits and is above 2^64 - 1. Refusing "/.." matters
  // as versions also serve as folder names in the store.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"v0.14.0", "unexpected character 'v' while parsing major version number"},
      {"", "empty string, expected a semver version"},
      {"1.2", "unexpected end of input while parsing minor version number"},
      {"01.2.3", "invalid leading zero in major version number"},
      {"1.2.3-01", "invalid leading zero in pre-release identifier"},
      {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
      {"1.2.3 ", "unexpected character ' ' after patch version number"},
      {"1.2.3/..", "unexpected character '/' after patch version number"},
      {"99999999999999999999.0.0", "value of major version number exceeds u64::MAX"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    auto parsed = SemVer::parse(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), reason);
  }
  // Leading zeros are fine in build metadata, though "-01" is refused as a pre-release, and text()
  // gives the version back unchanged.
  auto build = SemVer::parse("1.2.3-rc.1+build.007");
  ASSERT_TRUE(build);
  EXPECT_EQ(build->text(), "1.2.3-rc.1+build.007");
}

// Numeric identifiers compare as numbers, so beta.2 is below beta.11, and they rank below words,
// so alpha.1 is below alpha.beta. A pre-release ranks below its release. Build metadata counts
// here, although Semantic Versioning ignores it for precedence: 0.14.0+a is newer than 0.14.0.
TEST(SemVer, PrecedenceInOrder) {
  // Each is below the next.
  const std::vector<std::string> ordered = {"0.13.0",      "0.14.0-alpha", "0.14.0-alpha.1", "0.14.0-alpha.beta",
                                            "0.14.0-beta", "0.14.0-beta.2", "0.14.0-beta.11", "0.14.0-rc.1",
                                            "0.14.0",      "0.14.0+a",     "0.14.1",         "0.14.10",
                                            "1.0.0"};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    SCOPED_TRACE(ordered[i] + " < " + ordered[i + 1]);
    EXPECT_TRUE(corvane::is_newer_version(ordered[i + 1], ordered[i]));
    // The reverse must be false too, or a comparison that says yes to every pair would pass.
    EXPECT_FALSE(corvane::is_newer_version(ordered[i], ordered[i + 1]));
  }
  EXPECT_FALSE(corvane::is_newer_version("0.14.0", "0.14.0"));
  // A candidate that is not a version is never newer; the answer is false and not an error.
  EXPECT_FALSE(corvane::is_newer_version("latest", "0.13.0"));
}
