#pragma once
// The content-security policy as configured, and what serving one HTML page does with it: fresh
// nonces for the page's placeholders and the hash sources of its scripts.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/asset_table.hpp"

namespace corvane::framework {

// Put into inline elements at build time; replaced by a fresh nonce in every response.
inline constexpr std::string_view kScriptNoncePlaceholder = "__CORVANE_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__CORVANE_STYLE_NONCE__";

struct CspDirective {
  std::string name;
  std::string sources;  // space-separated
};

// Directives in the order they are sent (the order carries no meaning to a browser).
using CspPolicy = std::vector<CspDirective>;

std::string policy_header(const CspPolicy& policy);

struct ServedPage {
  std::string html;
  std::string policy;  // the Content-Security-Policy header's value
};

// A source of unpredictable nonces, one call per placeholder.
using NonceSource = std::function<std::string()>;
std::string random_nonce();

// Replaces every nonce placeholder of `html` by a fresh nonce and adds those nonces and the
// given hashes to script-src and style-src. Nothing is added to a directive that allows
// 'unsafe-inline': a browser that sees a nonce or hash there ignores 'unsafe-inline', which would
// refuse every style attribute and every <style> added later (the documents in shadow roots).
ServedPage serve_page(const CspPolicy& policy, std::string_view html,
                      std::span<const CspHash> hashes, const NonceSource& nonce = random_nonce);

}  // namespace corvane::framework
