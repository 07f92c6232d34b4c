#pragma once
// The one check of a signed download (web bundles and program installers alike): a minisign
// signature by the configured key whose trusted comment names the version it was signed for.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/result.hpp"

namespace corvane {

// `pubkey` and `signature` are the Base64 texts of a minisign public-key file and signature
// file. With a `version`, the trusted comment's first "version:" field (leading "v"s dropped)
// must equal it byte for byte. `what` names the file in the messages ("bundle", "update").
Result<void> verify_signed_file(std::string_view pubkey, std::string_view signature, std::span<const std::uint8_t> body,
                                std::optional<std::string_view> version, std::string_view what);

}  // namespace corvane
