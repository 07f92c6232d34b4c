// Finding the draft's items in a document's text without reading it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/item_texts.hpp"

namespace corvane {
namespace {

TEST(ItemTexts, FindsEachItemAsWrittenOrGivesUp) {
  struct Case {
    const char* what;
    std::string doc;
    // nullopt means the search gives up; an empty list means that items was found and holds
    // nothing.
    std::optional<std::vector<std::string>> items;
  };
  const std::vector<Case> cases = {
      {"items among other members", R"({"pricing":{"a":[1,{"b":"]"}]},"draft":{"project":"x","items":[{"name":"A"},{"name":"B","q":[1,2]}],"terms":{}}})",
       std::vector<std::string>{R"({"name":"A"})", R"({"name":"B","q":[1,2]})"}},
      {"white space around everything", "{ \"draft\" :\n { \"items\" : [ {\"n\":1} ,\r\n\t{} ] } }",
       std::vector<std::string>{R"({"n":1})", "{}"}},
      {"brackets and quotes inside strings",
       R"({"draft":{"x":"}{\"[","items":[{"name":"a\"}]\\","k":"\\"},{"m":"\u005d"}]}})",
       std::vector<std::string>{R"({"name":"a\"}]\\","k":"\\"})", R"({"m":"\u005d"})"}},
      {"elements that are no objects", R"({"draft":{"items":[1, "two" ,null,[3]]}})",
       std::vector<std::string>{"1", R"("two")", "null", "[3]"}},
      {"no items", R"({"draft":{"items":[ ]}})", std::vector<std::string>{}},
      {"an escaped key is not recognised", R"({"dr\u0061ft":{"items":[{}]}})", std::nullopt},
      {"no draft", R"({"pricing":{}})", std::nullopt},
      {"items that are no list", R"({"draft":{"items":{}}})", std::nullopt},
      {"cut short inside an item", R"({"draft":{"items":[{"name":"A"},{"na)", std::nullopt},
      {"cut short after a backslash", "{\"draft\":{\"items\":[{\"name\":\"A\\", std::nullopt},
      {"cut short before the list ends", R"({"draft":{"items":[{}, {})", std::nullopt},
      {"not an object", "[]", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = draft_item_texts(c.doc);
    // Checked before the contents, since the next lines read both optionals. A failed ASSERT
    // leaves the whole test, so later cases do not run.
    ASSERT_EQ(found.has_value(), c.items.has_value());
    // Here the case expects nothing either, so there is no list to compare.
    if (!found) continue;
    EXPECT_EQ(std::vector<std::string>(found->begin(), found->end()), *c.items);
  }
}

}  // namespace
}  // namespace corvane
