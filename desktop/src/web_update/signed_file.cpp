/*
 * Decodes the key and the signature, checks the signature over the body, and only then reads the
 * version from the trusted comment, which means nothing until it is verified. Both inputs are
 * encoded twice: the outer Base64 holds a text file whose lines contain Base64 of their own.
 */
#include "web_update/signed_file.hpp"

#include "web_update/minisign.hpp"

namespace corvane {

Result<void> verify_signed_file(std::string_view pubkey, std::string_view signature, std::span<const std::uint8_t> body,
                                std::optional<std::string_view> version, std::string_view what) {
  const std::string noun(what);
  if (pubkey.empty()) return fail("no updater public key configured");
  auto key_text = minisign::decode_base64(pubkey);
  if (!key_text) return Error{key_text.error()};
  auto key = minisign::parse_public_key(*key_text);
  if (!key) return Error{key.error()};
  auto signature_text = minisign::decode_base64(signature);
  if (!signature_text) return Error{signature_text.error()};
  auto sig = minisign::Signature::parse(*signature_text);
  if (!sig) return Error{sig.error()};

  auto trusted_comment = minisign::verify(*key, *sig, body);
  // One message covers each reason for refusal, be it another key, changed data or a changed
  // comment.
  if (!trusted_comment) return fail("the " + noun + "'s signature is invalid");
  if (!version) return {};

  std::string_view fields = *trusted_comment;
  while (true) {
    const std::size_t tab = fields.find('\t');
    std::string_view field = fields.substr(0, tab);
    // Fields are separated by tabs. With "timestamp:1" first and "version:v1.4.0" second, the
    // second pass drops the 8-character label and the "v" and compares "1.4.0".
    if (field.starts_with("version:")) {
      std::string_view signed_version = field.substr(8);
      std::string_view bare = signed_version;
      while (bare.starts_with('v')) bare.remove_prefix(1);
      if (bare != *version)
        return fail("the " + noun + " was signed for " + std::string(signed_version) + ", not " + std::string(*version));
      return {};
    }
    if (tab == std::string_view::npos) break;
    fields.remove_prefix(tab + 1);
  }
  return fail("the " + noun + "'s signature names no version");
}

}  // namespace corvane
