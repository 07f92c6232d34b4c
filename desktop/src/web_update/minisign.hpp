#pragma once
// Verification of minisign signatures (Ed25519) over libsodium: public-key and signature files
// in their text form, prehashed signatures (over the BLAKE2b-512 digest of the data) and legacy
// ones (over the data itself), and the global signature over the trusted comment.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace corvane::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// A signature file as read; its trusted comment is handed out only by `verify`, once the
// global signature over it holds.
class Signature {
 public:
  static Result<Signature> parse(std::string_view text);
  bool prehashed() const { return prehashed_; }

 private:
  friend Result<std::string> verify(const PublicKey&, const Signature&, std::span<const std::uint8_t>);
  bool prehashed_ = false;
  std::array<std::uint8_t, 8> key_id_{};
  std::array<std::uint8_t, 64> signature_{};
  std::string trusted_comment_;
  std::array<std::uint8_t, 64> global_signature_{};
};

// A public-key file: an untrusted comment line, then the Base64 key line.
Result<PublicKey> parse_public_key(std::string_view text);

// Checks the key identifier, the signature over `data` and the global signature; answers the
// trusted comment (without its "trusted comment: " label).
Result<std::string> verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

// Standard Base64 (with padding); white space at both ends is ignored.
Result<std::string> decode_base64(std::string_view text);

}  // namespace corvane::minisign
