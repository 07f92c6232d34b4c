/*
 * Reads the scheme and host of a URL and refuses malformed text with a reason. It narrows string
 * views over the caller's text from left to right and copies only the two parts it returns. The
 * port is checked but not kept, and the path, query and fragment are not looked at.
 */
#include "app_update/update_url.hpp"

#include <cctype>

namespace corvane {

namespace {

bool scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

// Characters no host name may hold.
bool forbidden_host_char(char c) {
  // The unsigned byte keeps UTF-8 bytes from 0x80 up from counting as negative, so they are not
  // refused as control characters.
  const auto b = static_cast<unsigned char>(c);
  if (b <= 0x20 || b == 0x7F) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

}  // namespace

Result<UpdateUrl> parse_update_url(std::string_view text) {
  // Leading and trailing C0 controls and spaces are not part of a URL.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);

  const std::size_t colon = text.find(':');
  // A colon beyond position 0 proves the text is not empty, which makes reading `text[0]` valid.
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return fail("relative URL without a base");
  for (char c : text.substr(0, colon))
    if (!scheme_char(c)) return fail("relative URL without a base");

  UpdateUrl url;
  for (char c : text.substr(0, colon)) url.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = text.substr(colon + 1);
  // Other schemes end here with an empty host: "mailto:someone" gives just "mailto".
  if (!special(url.scheme)) return url;

  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("invalid IPv6 address");
    for (char c : authority.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return fail("invalid IPv6 address");
    // The brackets stay part of the host: "[::1]:8080" gives host "[::1]" and port "8080".
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("invalid IPv6 address");
      port = after.substr(1);
    }
  } else if (const std::size_t c = authority.find(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  if (host.empty()) return fail("empty host");
  // A bracketed address was checked above, and its brackets and colons would fail this test.
  if (!host.starts_with('['))
    for (char c : host)
      if (forbidden_host_char(c)) return fail("invalid domain character");
  unsigned long value = 0;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return fail("invalid port number");
    value = value * 10 + static_cast<unsigned long>(c - '0');
    // Tested after each digit, so `value` never passes 655359 and a long row of digits cannot
    // overflow it. An empty port, as in "example.com:", is accepted.
    if (value > 65535) return fail("invalid port number");
  }
  url.host = std::string(host);
  return url;
}

}  // namespace corvane
