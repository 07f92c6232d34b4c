/*
 * Checks that the Chinese and English label tables can stand in for each other: the entries are
 * filled in and name the same placeholders in both, so values prepared for one language fit the
 * other.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "render/labels.hpp"

namespace corvane::quote {
namespace {

// A multiset ignores order, which may differ between languages, but still notices a placeholder
// used twice in one text and once in the other. A brace that is never closed is left out.
std::multiset<std::string> placeholders(std::string_view text) {
  std::multiset<std::string> names;
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    std::size_t end = text.find('}', at);
    if (end != std::string_view::npos) names.insert(std::string(text.substr(at + 1, end - at - 1)));
  }
  return names;
}

TEST(Labels, BothLanguagesHaveEveryEntryWithTheSamePlaceholders) {
  const Labels& zh = labels_for("zh-CN");
  const Labels& en = labels_for("en");
  EXPECT_FALSE(zh.english);
  EXPECT_TRUE(en.english);
  // Case matters in the language tag: "EN", like an empty tag, falls back to Chinese. Comparing
  // addresses shows it is the very same table.
  EXPECT_EQ(&labels_for("EN"), &zh);
  EXPECT_EQ(&labels_for(""), &zh);
  EXPECT_EQ(zh[0], "zh-CN");
  EXPECT_EQ(en[0], "en");
  for (std::size_t n = 0; n < kLabelCount; ++n) {
    if (n == 127) continue;  // the formula lines
    EXPECT_FALSE(zh[n].empty()) << n;
    EXPECT_FALSE(en[n].empty()) << n;
    EXPECT_EQ(placeholders(zh[n]), placeholders(en[n])) << n;
  }
  for (std::size_t n = 0; n < kFormulaLineCount; ++n)
    EXPECT_EQ(placeholders(zh.formulas[n]), placeholders(en.formulas[n])) << n;
  EXPECT_EQ(en[label::set_by_hand], "set by hand");
  EXPECT_EQ(zh[175], "整板");
}

}  // namespace
}  // namespace corvane::quote
