/*
 * Turns a script's text into a CSP hash source by unifying its line ends, hashing the result with
 * SHA-256 and encoding the digest as Base64.
 */
#include "csp_source.hpp"

#include <sodium.h>

namespace corvane::embedder {
namespace {

std::string normalized_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, so "a\r\nb" gives one line end, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string csp_sha256_source(std::string_view text) {
  const std::string normalized = normalized_line_ends(text);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(normalized.data()),
                     normalized.size());
  // The length includes the terminating null: 32 digest bytes give 44 characters plus one.
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

}  // namespace corvane::embedder
