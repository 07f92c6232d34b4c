// The preview writes its documents straight in the form they take inside its JSON answer.
// That form must be exactly the HTML document escaped as a JSON string, whatever its texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "lib/engine.hpp"
#include "lib/json.hpp"
#include "preview/price_quote.hpp"
#include "preview_test_support.hpp"
#include "render/documents.hpp"
#include "render/html.hpp"

namespace corvane {
namespace {

std::string as_json_contents(std::string_view html) {
  json::Writer w;
  w.string(html);
  const std::string quoted = w.take();
  return quoted.substr(1, quoted.size() - 2);
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Both documents of the hostile quotation, its texts also carrying backslashes, controls and
// tabs, in both languages and both interactivities.
TEST(DocumentForms, TheJsonFormIsTheHtmlEscaped) {
  std::string doc = testing::read_fixture("hostile.json");
  replace_all(doc, R"(<script>)", R"(a\\b\n\u0001\t\"c\" \u001f<script>)");
  for (const char* locale : {"zh-CN", "en"}) {
    auto in = parse_inputs(doc, "QT-\"1\\", "2025-03-01", locale);
    ASSERT_TRUE(in) << in.error();
    const Quote q = price_quote(start_quote(std::move(*in))).quote;
    for (bool interactive : {false, true}) {
      const std::string client = quote::render_client(q, interactive);
      ASSERT_NE(client.find("a\\b\n\x01\t"), std::string::npos) << "the texts reach the page";
      EXPECT_EQ(quote::render_client(q, interactive, html::Form::json_string),
                as_json_contents(client))
          << locale << (interactive ? ", interactive" : "");
      EXPECT_EQ(quote::render_internal(q, interactive, html::Form::json_string),
                as_json_contents(quote::render_internal(q, interactive)))
          << locale << (interactive ? ", interactive" : "");
    }
  }
}

TEST(DocumentForms, AFragmentJoinsOnlyABuilderOfItsForm) {
  html::Builder fragment_maker(html::Form::json_string);
  fragment_maker.open("b").attr("title", "\"\\").text("x").close("b");
  html::Builder same(html::Form::json_string), other;
  same.raw("<p>\n").append(fragment_maker.take());
  EXPECT_EQ(same.str(), std::string_view(R"(<p>\n<b title=\"&quot;\\\">x</b>)"));
  html::Builder html_maker;
  html_maker.text("y");
  EXPECT_THROW(same.append(html_maker.take()), std::logic_error);
}

}  // namespace
}  // namespace corvane
