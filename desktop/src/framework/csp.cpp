/*
 * Builds the page text and policy header for one response. The page's placeholders are filled
 * first, because the nonces made there are what the policy's script and style directives must then
 * list. The hashes are added in the same step, sorted by kind, and the finished policy is
 * flattened into the header value.
 */
#include "framework/csp.hpp"

#include <random>

namespace corvane::framework {
namespace {

bool allows_unsafe_inline(std::string_view sources) {
  return sources.find("'unsafe-inline'") != std::string_view::npos;
}

// Copies `html`, replacing each placeholder by a new nonce, which is also added to `nonces`.
std::string replace_placeholders(std::string_view html, std::string_view placeholder,
                                 const NonceSource& nonce, std::vector<std::string>& nonces) {
  std::string out;
  out.reserve(html.size());
  std::size_t from = 0;
  // The search resumes behind the placeholder in the source text, so an inserted nonce is not
  // itself searched in this pass.
  for (std::size_t at; (at = html.find(placeholder, from)) != std::string_view::npos;) {
    out.append(html, from, at - from);
    nonces.push_back(nonce());
    out += nonces.back();
    from = at + placeholder.size();
  }
  out.append(html, from);
  return out;
}

// Changes the first directive of that name and stops. If the policy has none, nothing is added and
// no directive is created.
void add_sources(CspPolicy& policy, std::string_view directive,
                 const std::vector<std::string>& nonces, std::span<const CspHash> hashes,
                 CspHashKind kind) {
  for (CspDirective& d : policy) {
    if (d.name != directive) continue;
    if (allows_unsafe_inline(d.sources)) return;
    // With the nonce ab12, the sources "'self'" become "'self' 'nonce-ab12'".
    for (const std::string& n : nonces) d.sources += " 'nonce-" + n + "'";
    for (const CspHash& h : hashes)
      if (h.kind == kind) (d.sources += ' ') += h.source;
    return;
  }
}

}  // namespace

std::string policy_header(const CspPolicy& policy) {
  std::string header;
  for (const CspDirective& d : policy) {
    if (!header.empty()) header += "; ";
    header += d.name;
    // A directive without sources is sent as its bare name, with no trailing space.
    if (!d.sources.empty()) (header += ' ') += d.sources;
  }
  return header;
}

std::string random_nonce() {
  static thread_local std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string nonce;
  for (int word = 0; word < 4; ++word) {  // 128 bits
    std::uint32_t bits = device();
    // Takes the lowest four bits first, eight digits a word, which makes 32 characters in all.
    for (int i = 0; i < 8; ++i, bits >>= 4) nonce += kHex[bits & 0xf];
  }
  return nonce;
}

ServedPage serve_page(const CspPolicy& policy, std::string_view html,
                      std::span<const CspHash> hashes, const NonceSource& nonce) {
  std::vector<std::string> script_nonces;
  std::vector<std::string> style_nonces;
  std::string text = replace_placeholders(html, kScriptNoncePlaceholder, nonce, script_nonces);
  text = replace_placeholders(text, kStyleNoncePlaceholder, nonce, style_nonces);

  // Works on a copy, so that one response's nonces do not pile up in the configured policy and
  // stay valid for later ones.
  CspPolicy sent = policy;
  add_sources(sent, "script-src", script_nonces, hashes, CspHashKind::Script);
  add_sources(sent, "style-src", style_nonces, hashes, CspHashKind::Style);
  return {std::move(text), policy_header(sent)};
}

}  // namespace corvane::framework
