/*
 * Decodes keys and signatures into fixed-size arrays and checks them through libsodium. Both
 * binary forms begin with two algorithm letters and an eight-byte key identifier, followed by the
 * key or the signature itself. Parsing proves nothing about origin: `verify` compares the
 * identifiers, then checks the data, then the trusted comment, and hands that comment out only
 * when all three hold.
 */
#include "web_update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace corvane::minisign {

namespace {

constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // Initialised once, even when several threads arrive together. sodium_init answers 1 when the
  // library was already started, so only a negative value counts as failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Lines split at "\n", a trailing "\r" dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final line break opens no extra line, while an empty line in the middle is kept, so the line
  // positions used by the parsers stay right.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <std::size_t N>
Result<std::array<std::uint8_t, N>> decode_exact(std::string_view line, const char* what) {
  auto bytes = decode_base64(line);
  if (!bytes) return Error{bytes.error()};
  // The length must match exactly, which also keeps the copy below within both buffers.
  if (bytes->size() != N) return fail(std::string("invalid minisign ") + what + ": wrong length");
  std::array<std::uint8_t, N> out{};
  std::memcpy(out.data(), bytes->data(), N);
  return out;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return fail("the cryptography library could not start");
  text = trim(text);
  // Four characters give three bytes, and the extra three leave room for an incomplete last group:
  // the 56 characters of a key line get 45 bytes of room for 42 decoded ones.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character outside the alphabet and still
  // reports success, so the end position has to be compared as well.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return fail("invalid Base64 encoding");
  out.resize(length);
  return out;
}

Result<PublicKey> parse_public_key(std::string_view text) {
  auto lines = lines_of(text);
  // The first line is an untrusted comment: nothing depends on what it says.
  if (lines.size() < 2) return fail("invalid minisign public key: expected an untrusted comment and a key line");
  // 42 bytes are 2 algorithm letters, 8 of key identifier and 32 of key, hence the offsets 2 and
  // 10 below.
  auto bytes = decode_exact<42>(trim(lines[1]), "public key");
  if (!bytes) return Error{bytes.error()};
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') return fail("invalid minisign public key: unsupported algorithm");
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

Result<Signature> Signature::parse(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[2].starts_with(kTrusted))
    return fail("invalid minisign signature: expected an untrusted comment, a signature, a trusted comment and a "
                "global signature");
  // The layout matches the key's, with a 64-byte signature at the end: 2 + 8 + 64 = 74.
  auto bytes = decode_exact<74>(trim(lines[1]), "signature");
  if (!bytes) return Error{bytes.error()};
  Signature sig;
  // Only the case of the second letter tells the two kinds apart: "ED" signs a digest, "Ed" the
  // data itself.
  if ((*bytes)[0] == 'E' && (*bytes)[1] == 'D') {
    sig.prehashed_ = true;
  } else if ((*bytes)[0] == 'E' && (*bytes)[1] == 'd') {
    sig.prehashed_ = false;
  } else {
    return fail("invalid minisign signature: unsupported algorithm");
  }
  std::memcpy(sig.key_id_.data(), bytes->data() + 2, 8);
  std::memcpy(sig.signature_.data(), bytes->data() + 10, 64);
  // Kept untrimmed, spaces included, because the global signature covers the comment's bytes as
  // they stand.
  sig.trusted_comment_ = std::string(lines[2].substr(kTrusted.size()));
  auto global = decode_exact<64>(trim(lines[3]), "global signature");
  if (!global) return Error{global.error()};
  sig.global_signature_ = *global;
  return sig;
}

Result<std::string> verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return fail("the cryptography library could not start");
  // This gives a clearer message for a wrong key; a matching identifier is no proof, which only
  // the signature checks below give.
  if (key.key_id != sig.key_id_) return fail("the signature was made with another key");

  bool valid;
  if (sig.prehashed_) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    // The maximum length, 64 bytes, makes this the BLAKE2b-512 digest that was signed; another
    // length would give a different digest, and no signature would match.
    crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
    valid = crypto_sign_verify_detached(sig.signature_.data(), digest, sizeof digest, key.key.data()) == 0;
  } else {
    valid = crypto_sign_verify_detached(sig.signature_.data(), data.data(), data.size(), key.key.data()) == 0;
  }
  if (!valid) return fail("the signature does not match the data");

  // The global signature covers the signature and the trusted comment.
  std::vector<std::uint8_t> signed_comment(sig.signature_.begin(), sig.signature_.end());
  signed_comment.insert(signed_comment.end(), sig.trusted_comment_.begin(), sig.trusted_comment_.end());
  if (crypto_sign_verify_detached(sig.global_signature_.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0)
    return fail("the trusted comment's signature is invalid");
  return sig.trusted_comment_;
}

}  // namespace corvane::minisign
