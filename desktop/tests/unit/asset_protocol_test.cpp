/*
 * Serves request paths from the fixture's embedded table and checks which file answers, with what
 * type and under which policy. A path is decoded first, then tried as it stands, with .html, with
 * /index.html, and at last as the index page. Pages are changed on the way out, with fresh nonces
 * in the body and script hashes in the policy, while other files go out as stored. The decoder is
 * also tested by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixture_assets.hpp"
#include "framework/asset_protocol.hpp"
#include "framework/embedded_assets.hpp"

namespace corvane::framework {
namespace {

// style-src carries 'unsafe-inline' and script-src does not, so the tests can see that the two
// directives are extended by different rules.
const CspPolicy kPolicy{{"script-src", "'self'"}, {"style-src", "'self' 'unsafe-inline'"}};

std::string text_of(const AssetBytes& bytes) { return {bytes.begin(), bytes.end()}; }

class AssetProtocolTest : public ::testing::Test {
 protected:
  // Members are built in the order of declaration, so assets has to stay above protocol, whose
  // constructor takes it.
  EmbeddedAssets assets{testing::fixture_assets};
  AssetProtocol protocol{assets, kPolicy};
};

TEST_F(AssetProtocolTest, FindsTheFileThroughTheFallBacks) {
  struct Case {
    const char* path;
    const char* served;  // the key whose file answers
    const char* type;
  };
  // A missing script such as /assets/missing.js gets the index page with status 200, just like the
  // application route /jobs/42. /assets/add%2Ewasm finds its file because the escape is decoded
  // before the lookup.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"index.html", "/index.html", "text/html"},  // no key without "/"; the last fall-back
      {"/about", "/about.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
      {"/jobs/42", "/index.html", "text/html"},
      {"/assets/add.wasm", "/assets/add.wasm", "application/wasm"},
      {"/assets/add%2Ewasm", "/assets/add.wasm", "application/wasm"},
      {"/assets/crlf.js", "/assets/crlf.js", "text/javascript"},
      {"/assets/data.json", "/assets/data.json", "application/json"},
      {"/logo.svg", "/logo.svg", "image/svg+xml"},
      {"/assets/noise.bin", "/assets/noise.bin", "application/octet-stream"},
  };
  const std::string index_marker = "corvane fixture index";
  for (const Case& c : cases) {
    const AssetResponse response = protocol.serve(c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.content_type, c.type) << c.path;
    const bool html = std::string_view(c.served).ends_with(".html");
    // Stops here when there is no policy, because the next check dereferences it.
    ASSERT_TRUE(response.content_security_policy) << c.path;
    if (!html) EXPECT_EQ(*response.content_security_policy, policy_header(kPolicy)) << c.path;
    if (html) {
      const bool index = std::string_view(c.served) == "/index.html";
      // Checked both ways: the index page must hold the marker, and /about.html and
      // /guide/index.html must not, so falling through to the index too early would fail. Pages
      // can't be compared byte for byte because their nonces change.
      EXPECT_EQ(text_of(response.body).find(index_marker) != std::string::npos, index) << c.path;
    } else {
      EXPECT_EQ(response.body, *assets.get(c.served)) << c.path;
    }
  }
}

TEST_F(AssetProtocolTest, EveryPageGetsFreshNoncesAndTheScriptHashes) {
  const AssetResponse first = protocol.serve("/");
  const AssetResponse second = protocol.serve("/");
  const std::string a = text_of(first.body);
  const std::string b = text_of(second.body);
  // The placeholder must be gone from the served page, since a style that still carried it would
  // have a nonce anyone could know.
  EXPECT_EQ(a.find(kStyleNoncePlaceholder), std::string::npos);
  EXPECT_NE(a, b);  // only the nonce differs
  EXPECT_NE(a.find("<style nonce=\""), std::string::npos);

  const std::string policy = *first.content_security_policy;
  EXPECT_NE(policy.find("script-src 'self' 'sha256-"), std::string::npos) << policy;
  EXPECT_NE(policy.find("'sha256-UgwgXgUWePRzSe8iL/t6qE6aWu+tL+UHsuyva6Svk/w='"), std::string::npos);
  // style-src allows 'unsafe-inline': a nonce there would switch that off.
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline'"), std::string::npos) << policy;
  // Looks through the whole policy, so script-src may not carry a nonce either; its inline scripts
  // are allowed by hash.
  EXPECT_EQ(policy.find("'nonce-"), std::string::npos) << policy;
}

// An empty table lacks even /index.html, the last fall-back, so nothing is left to answer. The 404
// then comes without a policy.
TEST(AssetProtocol, AnswersNotFoundOnlyWhenEveryFallBackFails) {
  const EmbeddedAssetTable empty{0, {}, {}, {}, {}, {}};
  const EmbeddedAssets nothing(empty);
  const AssetProtocol protocol(nothing, kPolicy);
  for (const char* path : {"/", "/index.html", "/assets/x.js"}) {
    const AssetResponse response = protocol.serve(path);
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_FALSE(response.content_security_policy) << path;
  }
  const EmbeddedAssets assets(testing::fixture_assets);
  const AssetProtocol fixture(assets, kPolicy);
  // The fixture has an index page that would answer for any missing file, so this 404 shows that a
  // broken escape is refused before the fall-backs.
  EXPECT_EQ(fixture.serve("/assets/%zz").status, 404);
}

// One bad escape refuses the whole text, with no partly decoded result: %2 lacks a digit, % lacks
// both, and g is no hex digit. Hex digits may be lower case, as in %2f.
TEST(PercentDecode, DecodesEscapesAndRefusesBrokenOnes) {
  EXPECT_EQ(percent_decode("/a%20b%2fc"), "/a b/c");
  EXPECT_EQ(percent_decode("/plain"), "/plain");
  EXPECT_EQ(percent_decode("/x%2"), std::nullopt);
  EXPECT_EQ(percent_decode("/x%"), std::nullopt);
  EXPECT_EQ(percent_decode("/x%g0"), std::nullopt);
}

}  // namespace
}  // namespace corvane::framework
