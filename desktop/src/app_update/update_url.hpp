#pragma once
// Just enough of a URL parser to refuse an update address that is no absolute URL, with the
// reason in words.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace corvane {

struct UpdateUrl {
  std::string scheme;  // lower case, e.g. "https"
  std::string host;    // empty for schemes without one
};

// Reasons: "relative URL without a base", "empty host", "invalid port number",
// "invalid IPv6 address", "invalid domain character".
Result<UpdateUrl> parse_update_url(std::string_view text);

}  // namespace corvane
