#pragma once

#include <cstdint>
#include <span>

namespace corvane::config {

// The window's icon, a PNG embedded at build time.
std::span<const std::uint8_t> window_icon_png();

}  // namespace corvane::config
