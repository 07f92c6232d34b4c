// Both documents of a quotation whose every text, number and logo is hostile markup hold only
// the tags and attributes the program's sanitiser allows, and no raw script: the documents
// are saved and opened outside it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "html_scan.hpp"
#include "lib/engine.hpp"
#include "preview_test_support.hpp"
#include "render/stylesheet.hpp"

namespace corvane {
namespace {

// Names are compared in lower case and without the slash of an end tag, as scan_html() and
// expect_safe() prepare them. A tag the renderer starts to use has to be added here.
const std::set<std::string> kAllowedTags = {
    // the page frame
    "html", "head", "meta", "title", "style", "body",
    // what the sanitiser keeps
    "article", "section", "header", "footer", "main", "aside", "nav", "div", "span", "p", "br",
    "hr", "h1", "h2", "h3", "h4", "h5", "h6", "strong", "b", "em", "i", "u", "s", "small", "sub",
    "sup", "mark", "code", "pre", "blockquote", "ul", "ol", "li", "dl", "dt", "dd", "table",
    "caption", "colgroup", "col", "thead", "tbody", "tfoot", "tr", "th", "td", "img", "figure",
    "figcaption"};

const std::set<std::string> kAllowedAttributes = {
    "class", "colspan", "rowspan", "lang", "dir", "title", "alt", "aria-hidden", "style",
    "data-f", "data-d", "data-set", "data-incl", "data-hand", "data-computed", "data-pct",
    "data-row", "data-list", "data-item", "data-formula", "data-inputs"};

// These have no end tag, so expect_safe() leaves them out of its count of opened elements.
const std::set<std::string> kVoidTags = {"meta", "br", "col", "img", "hr"};

// Checks one finished document: the scan has to be free of errors, every tag and attribute has to
// be allowed, and the hostile text has to be there in escaped form. The second argument names the
// document in failure messages.
void expect_safe(const std::string& html, const std::string& what) {
  auto scan = quote::testing::scan_html(html);
  EXPECT_TRUE(scan.errors.empty()) << what << ": " << scan.errors.front();
  // The scan joins the text of all style elements, so a second one with any text in it fails here
  // too.
  EXPECT_EQ(scan.style, quote::kStylesheet) << what << ": the style element holds more";
  std::size_t open = 0, close = 0;
  for (const auto& tag : scan.tags) {
    bool end = tag.name[0] == '/';
    std::string name = end ? tag.name.substr(1) : tag.name;
    EXPECT_TRUE(kAllowedTags.count(name)) << what << ": tag " << name;
    if (end) ++close;
    else if (!kVoidTags.count(name)) ++open;
    for (const auto& [attribute, value] : tag.attributes) {
      // These attributes are allowed on one element only: src on a div, say, still fails.
      bool frame = name == "meta" && (attribute == "charset" || attribute == "name" ||
                                      attribute == "content");
      bool image = name == "img" && attribute == "src";
      EXPECT_TRUE(kAllowedAttributes.count(attribute) || frame || image)
          << what << ": attribute " << attribute << " on " << name;
      if (image) EXPECT_EQ(value.rfind("data:image/png;", 0), 0u) << what;
    }
  }
  // Totals over the whole document: 40 elements opened, void ones aside, need 40 end tags.
  EXPECT_EQ(open, close) << what << ": every element is closed";
  // Lowered so that an upper-case script tag is found as well. The cast to unsigned char keeps
  // tolower() defined for the bytes of Chinese text, which can be negative as char.
  std::string lower = html;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find("<script"), std::string::npos) << what;
  // Guards against passing because the texts were dropped instead of escaped.
  EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;"),
            std::string::npos)
      << what << ": the texts are there, escaped";
}

TEST(HostileDocuments, HoldOnlyAllowedMarkup) {
  const std::string doc = testing::read_fixture("hostile.json");
  // Holds all five characters that need escaping, and a closing style tag.
  const std::string number = "<script>alert(1)</script>\"'&</style>";
  for (const char* locale : {"zh-CN", "en"}) {
    for (bool interactive : {false, true}) {
      auto answer = testing::parse_answer(preview_json(doc, number, "2024-01-01", locale, interactive));
      for (const char* document : {"client_html", "internal_html"}) {
        const auto& html = testing::member(answer, document);
        ASSERT_EQ(html.kind, json::Kind::string) << document;
        expect_safe(html.text, std::string(document) + " " + locale +
                                   (interactive ? " interactive" : ""));
        EXPECT_NE(html.text.find("<title>"), std::string::npos);
        EXPECT_NE(html.text.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;&lt;/style&gt;</title>"),
                  std::string::npos) << "the number is escaped in the title";
      }
    }
  }
}

TEST(HostileDocuments, ALogoThatIsNoRasterDataUrlIsLeftOut) {
  std::string doc = testing::read_fixture("hostile.json");
  for (const char* logo : {"javascript:alert(1)", "data:image/svg+xml;base64,PHN2Zz4=",
                           "https://example.invalid/logo.png"}) {
    std::string changed = doc;
    // The 9 is the length of the text searched for, so at + 9 is the first character of the logo.
    // The value ends at the next quote followed by a comma, so in the fixture another member has
    // to follow the logo.
    std::size_t at = changed.find("\"logo\": \"");
    ASSERT_NE(at, std::string::npos);
    std::size_t end = changed.find("\",", at + 9);
    changed.replace(at + 9, end - at - 9, logo);
    auto answer = testing::parse_answer(preview_json(changed, "N", "2024-01-01", "en", true));
    const std::string& html = testing::member(answer, "client_html").text;
    EXPECT_EQ(html.find("<img"), std::string::npos) << logo;
    EXPECT_NE(html.find("class=\"pq-mark\""), std::string::npos) << logo;
  }
}

}  // namespace
}  // namespace corvane
