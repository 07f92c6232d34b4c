#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvane::framework {

// The Content-Type of an asset, from its name's extension; for a name without a known one, from
// its first bytes.
std::string_view content_type_of(std::string_view key, std::span<const std::uint8_t> bytes);

}  // namespace corvane::framework
