/*
 * Checks how a page and its policy are rewritten together when served: each nonce placeholder in
 * the HTML becomes a new nonce, and the policy text gains the nonces and hashes that its
 * directives may take. A counting nonce source is passed in, so both results can be compared as
 * whole strings. The other tests cover the random source and the exact header made from the
 * configured policy.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/content_security_policy.hpp"
#include "framework/csp.hpp"

namespace corvane::framework {
namespace {

// The counter lives in the returned closure, so each source starts again at n1 and both cases can
// expect the same numbers.
NonceSource counting_nonces() {
  return [n = 0]() mutable { return "n" + std::to_string(++n); };
}

TEST(ServePage, ReplacesEveryPlaceholderAndAddsWhatEachDirectiveMayTake) {
  struct Case {
    const char* name;
    std::string style_src;
    std::string expected_script_src;
    std::string expected_style_src;
  };
  const CspHash hashes[] = {{CspHashKind::Script, "'sha256-s'"}, {CspHashKind::Style, "'sha256-t'"}};
  // Browsers ignore 'unsafe-inline' once a directive lists a nonce or hash, so the first case
  // expects style-src unchanged, although the style element still receives n3.
  const Case cases[] = {
      {"style-src with 'unsafe-inline' takes nothing", "'self' 'unsafe-inline'",
       "script-src 'self' 'nonce-n1' 'nonce-n2' 'sha256-s'", "style-src 'self' 'unsafe-inline'"},
      {"strict style-src takes its nonce and hash", "'self'",
       "script-src 'self' 'nonce-n1' 'nonce-n2' 'sha256-s'", "style-src 'self' 'nonce-n3' 'sha256-t'"},
  };
  const std::string html = std::string("<script nonce=\"") + std::string(kScriptNoncePlaceholder) +
                           "\"></script><script nonce=\"" + std::string(kScriptNoncePlaceholder) +
                           "\"></script><style nonce=\"" + std::string(kStyleNoncePlaceholder) +
                           "\"></style>";
  for (const Case& c : cases) {
    const CspPolicy policy{{"default-src", "'self'"}, {"script-src", "'self'"}, {"style-src", c.style_src}};
    const ServedPage page = serve_page(policy, html, hashes, counting_nonces());
    EXPECT_EQ(page.html,
              "<script nonce=\"n1\"></script><script nonce=\"n2\"></script><style nonce=\"n3\"></style>")
        << c.name;
    EXPECT_EQ(page.policy, "default-src 'self'; " + c.expected_script_src + "; " + c.expected_style_src)
        << c.name;
  }
}

TEST(RandomNonce, IsFreshEachTime) {
  const std::string a = random_nonce();
  // 32 hexadecimal digits carry 128 bits.
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, random_nonce());
}

TEST(ContentSecurityPolicy, HasTheElevenDirectives) {
  const CspPolicy policy = config::content_security_policy("backend.example", "corvane://localhost");
  // The whole string is compared, so the alphabetical order of the directives and the separators
  // are checked too.
  EXPECT_EQ(policy_header(policy),
            "base-uri 'self'; "
            "connect-src 'self' corvane://localhost blob: https://*.backend.example "
            "wss://*.backend.example http://127.0.0.1:54421 ws://127.0.0.1:54421; "
            "default-src 'self'; font-src 'self' data:; form-action 'none'; frame-src 'none'; "
            "img-src 'self' data: blob:; object-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
            "style-src 'self' 'unsafe-inline'; worker-src 'self' blob:");
}

}  // namespace
}  // namespace corvane::framework
