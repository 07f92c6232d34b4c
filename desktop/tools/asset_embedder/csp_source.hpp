#pragma once

#include <string>
#include <string_view>

namespace corvane::embedder {

// The quoted CSP hash source of a script's text: 'sha256-<Base64 of the SHA-256 digest>', with
// every line end (CR LF, CR, LF) taken as one LF, as browsers see an inline script.
std::string csp_sha256_source(std::string_view text);

}  // namespace corvane::embedder
