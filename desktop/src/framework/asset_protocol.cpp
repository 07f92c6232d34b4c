/*
 * Answers requests for the application's files. handle passes the path to serve and copies the
 * result into the platform's response; serve decodes the path, tries a list of candidate keys
 * against the provider and attaches a content security policy. HTML pages go through serve_page,
 * which supplies both body and policy, while other files keep their bytes.
 */
#include "framework/asset_protocol.hpp"

#include <array>

#include "framework/asset_content_type.hpp"

namespace corvane::framework {
namespace {

constexpr std::string_view kEntryPage = "/index.html";

// Returns -1 for a character that is no hex digit, which percent_decode turns into a failure.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

AssetResponse not_found(std::string_view path) {
  const std::string text = "asset not found: " + std::string(path);
  return {404, "text/plain", std::nullopt, AssetBytes(text.begin(), text.end())};
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: "%2" has size 2 and fails at i = 0, while "%2F" has size 3 and
    // passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]);
    const int lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, the letter A. The loop's own increment steps over the third
    // character.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

AssetProtocol::AssetProtocol(const AssetProvider& provider, CspPolicy policy, NonceSource nonce)
    : provider_(provider), policy_(std::move(policy)), nonce_(std::move(nonce)) {}

void AssetProtocol::handle(platform::SchemeRequest request, platform::SchemeResponder respond) {
  AssetResponse asset = serve(request.path);
  platform::SchemeResponse response;
  response.status = asset.status;
  response.headers["Content-Type"] = std::move(asset.content_type);
  if (asset.content_security_policy)
    response.headers["Content-Security-Policy"] = std::move(*asset.content_security_policy);
  response.body = std::move(asset.body);
  respond(std::move(response));
}

AssetResponse AssetProtocol::serve(std::string_view path) const {
  const std::optional<std::string> decoded = percent_decode(path);
  // A malformed escape is refused outright and does not fall back to the entry page.
  if (!decoded) return not_found(path);
  const std::string key = decoded->empty() || *decoded == "/" ? std::string(kEntryPage) : *decoded;

  // The first hit wins, so the order is part of the behaviour: "/about" tries "/about",
  // "/about.html", "/about/index.html" and then "/index.html".
  const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                              std::string(kEntryPage)};
  for (const std::string& candidate : candidates) {
    std::optional<AssetBytes> bytes = provider_.get(candidate);
    if (!bytes) continue;
    // The type follows the candidate that was found, not the requested path, so "/about" answered
    // by "/about.html" is text/html.
    AssetResponse response{200, std::string(content_type_of(candidate, *bytes)), std::nullopt,
                           {}};
    if (candidate.ends_with(".html")) {
      const std::vector<CspHash> hashes = provider_.csp_hashes(candidate);
      const std::string_view html(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      // Body and policy must come from the same call, since the nonces in one have to match the
      // other. `html` only views `bytes`, which must stay alive until then.
      ServedPage page = serve_page(policy_, html, hashes, nonce_);
      response.content_security_policy = std::move(page.policy);
      response.body.assign(page.html.begin(), page.html.end());
    } else {
      // A worker runs under the policy its own script arrives with, not the page's: every file
      // (any of them may be started as a worker's script) carries the configured policy.
      if (!policy_.empty()) response.content_security_policy = policy_header(policy_);
      response.body = std::move(*bytes);
    }
    return response;
  }
  // Reached only when the provider lacks the entry page too.
  return not_found(path);
}

}  // namespace corvane::framework
