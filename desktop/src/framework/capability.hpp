#pragma once
// A capability of the permission set: which plugin commands a page may call, from which
// window, and the patterns the link opener's URLs must match; and the checks against it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace corvane {

struct Capability {
  // Window-label patterns the calling window must match.
  std::vector<std::string> windows;
  // Only pages the application serves itself are granted anything.
  bool local_pages_only = true;
  // Granted plugin commands, by name.
  std::vector<std::string> grants;
  // URL patterns the link opener may open.
  std::vector<std::string> opener_urls;
};

// '*' matches any run of characters, everything else itself.
bool glob_match(std::string_view pattern, std::string_view text);

struct Caller {
  std::string window_label;
  // The page calling is one the application serves itself.
  bool local_page = false;
};

// Refuses a plugin command the capability does not grant to this caller.
Result<void> check_grant(const Capability& capability, std::string_view command, const Caller& caller);

// Refuses a URL that matches none of the opener's patterns.
Result<void> check_opener_url(const Capability& capability, std::string_view url);

}  // namespace corvane
