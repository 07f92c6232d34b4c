#pragma once
// Answers the web view's requests for the application's own files from an asset provider.

#include <optional>
#include <string>
#include <string_view>

#include "framework/asset_provider.hpp"
#include "framework/csp.hpp"
#include "platform/platform.hpp"

namespace corvane::framework {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  // Pages carry the policy with their fresh nonces and hashes; every other file the configured
  // policy as it stands, which is what a worker started from it runs under.
  std::optional<std::string> content_security_policy;
  AssetBytes body;
};

class AssetProtocol final : public platform::SchemeHandler {
 public:
  // `provider` must outlive the protocol.
  AssetProtocol(const AssetProvider& provider, CspPolicy policy, NonceSource nonce = random_nonce);

  void handle(platform::SchemeRequest request, platform::SchemeResponder respond) override;

  // `path` is the request URI's path, still percent-encoded ("/" alone is the entry page). A
  // key that names no file falls back to key + ".html", key + "/index.html", then "/index.html",
  // so that the application's own routes and unknown asset names get the entry page.
  AssetResponse serve(std::string_view path) const;

 private:
  const AssetProvider& provider_;
  CspPolicy policy_;
  NonceSource nonce_;
};

// "%2F"-style escapes decoded; nothing when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace corvane::framework
