#pragma once
// Installing a downloaded web bundle: the request's headers, the version rules, the signature
// and the safe unpacking into the store, ending with the bundle staged.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "platform/result.hpp"
#include "web_update/web_updates.hpp"

namespace corvane {

// The most uncompressed bytes one bundle may unpack to, over all its files (300 MiB).
inline constexpr std::uint64_t BUNDLE_SIZE_LIMIT = 314'572'800;

// `body` is null when the request carried JSON arguments rather than raw bytes. `pubkey` is
// the configured Base64 text of the updater's public-key file (empty: none configured).
// Answers the installed version; a failure leaves the state as it was.
Result<std::string> install_web_update(WebUpdates& updates, std::string_view pubkey, const platform::Headers& headers,
                                       const platform::Bytes* body);

// The signature check: `signature` is the Base64 text of a minisign signature file for `body`,
// whose trusted comment must name `version`.
Result<void> verify_bundle_signature(std::string_view pubkey, std::string_view signature,
                                     std::span<const std::uint8_t> body, std::string_view version);

// Unpacks the archive into `staging` (which must exist) under the safe-name rules and the size
// limit, counted on the bytes actually read.
Result<void> unpack_bundle(std::span<const std::uint8_t> archive, const std::filesystem::path& staging);

}  // namespace corvane
