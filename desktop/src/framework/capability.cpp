/*
 * Decides whether a page may run a plugin command or open a URL by matching it against the lists
 * of one capability. Both checks build on glob_match and hold no state. They answer with an empty
 * success or with a message naming what was refused.
 */
#include "framework/capability.hpp"

#include <algorithm>
#include <cctype>

namespace corvane {

// Walks both strings once and remembers only the latest '*'. "a*c" against "abcc" first ends the
// pattern at the third character, goes back to the star, and matches on the last 'c'.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // The star is tested before equality, so a '*' in the text cannot use up the pattern's
    // wildcard as a plain character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Lets the star take one more character and retries the rest of the pattern from there.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<void> check_grant(const Capability& capability, std::string_view command, const Caller& caller) {
  const std::string refused = "command `" + std::string(command) + "` is not allowed";
  if (capability.local_pages_only && !caller.local_page)
    return fail(refused + " for a page the program does not serve");
  bool window_ok = std::any_of(capability.windows.begin(), capability.windows.end(),
                               [&](const std::string& w) { return glob_match(w, caller.window_label); });
  if (!window_ok) return fail(refused + " in window `" + caller.window_label + "`");
  // Grants are compared whole, not as patterns, so a '*' in one would match only itself.
  if (std::find(capability.grants.begin(), capability.grants.end(), command) == capability.grants.end())
    return fail(refused);
  return {};
}

Result<void> check_opener_url(const Capability& capability, std::string_view url) {
  // Nothing that could be read two ways: no spaces or control characters.
  bool plain = !url.empty() &&
               std::all_of(url.begin(), url.end(), [](unsigned char c) { return c > 0x20 && c != 0x7f; });
  std::string normalised(url);
  // Schemes are case-insensitive; the patterns are written in lower case.
  auto colon = normalised.find(':');
  if (colon != std::string::npos)
    std::transform(normalised.begin(), normalised.begin() + static_cast<std::ptrdiff_t>(colon),
                   normalised.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (plain)
    for (const auto& pattern : capability.opener_urls)
      if (glob_match(pattern, normalised)) return {};
  return fail("the URL is not allowed to be opened: " + std::string(url));
}

}  // namespace corvane
