#pragma once
// The permission set: which plugin commands a page may call, from which window, and the
// patterns its URLs must match. It is data, fixed at build time.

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

// The one capability of this program: the window "main", its own pages, and what the web
// application uses of the platform.
const Capability& main_capability();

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
