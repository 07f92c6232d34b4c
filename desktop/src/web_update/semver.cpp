/*
 * Parses versions strictly from left to right and puts them in a total order. The parsing helpers
 * share the position `at`, which each moves past what it accepted, leaving its caller to check the
 * separator found there. The first problem ends the parse with a message naming the part
 * concerned. Comparison splits the stored pre-release and build texts at their dots anew each
 * time, and equality and the newer-than test both rest on that one ordering.
 */
#include "web_update/semver.hpp"

#include <vector>

namespace corvane {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::string quoted(char c) {
  if (c == '\'') return "'\\''";
  return std::string("'") + c + "'";
}

Error unexpected(std::string_view text, std::size_t at, const char* what) {
  // `at` may equal the length: "1.2" ends where a dot is due, and is reported as an unexpected end
  // in the minor version number.
  if (at >= text.size()) return fail(std::string("unexpected end of input while parsing ") + what);
  return fail("unexpected character " + quoted(text[at]) + " while parsing " + what);
}

// A number at `at`, advancing past it.
Result<std::uint64_t> number(std::string_view text, std::size_t& at, const char* what) {
  const std::size_t start = at;
  std::uint64_t value = 0;
  while (at < text.size() && is_digit(text[at])) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[at] - '0');
    // Tested before multiplying, since the product could wrap. UINT64_MAX is 18446744073709551615,
    // so after 1844674407370955161 a digit 5 still fits and a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return fail(std::string("value of ") + what + " exceeds u64::MAX");
    value = value * 10 + digit;
    ++at;
  }
  if (at == start) return unexpected(text, at, what);
  // A single "0" is a valid number; "01" is not.
  if (at - start > 1 && text[start] == '0') return fail(std::string("invalid leading zero in ") + what);
  return value;
}

// Dot-separated identifiers from `at` up to `stop` (or the end), advancing past them.
Result<std::string> identifiers(std::string_view text, std::size_t& at, char stop, const char* what,
                                bool numeric_leading_zero_allowed) {
  const std::size_t start = at;
  while (true) {
    const std::size_t segment = at;
    while (at < text.size() && is_identifier_char(text[at])) ++at;
    // No progress means either an empty segment or a foreign character: "1.0.0-a..b" and "1.0.0-"
    // are the first, "1.0.0-_" the second.
    if (at == segment) {
      if (at < text.size() && text[at] != '.' && text[at] != stop) return unexpected(text, at, what);
      return fail(std::string("empty identifier segment in ") + what);
    }
    std::string_view id = text.substr(segment, at - segment);
    // The leading-zero rule concerns identifiers of digits only: "01" is refused in a pre-release
    // but allowed in build metadata, while "0" and "01a" pass in both.
    bool numeric = true;
    for (char c : id) numeric = numeric && is_digit(c);
    if (numeric && id.size() > 1 && id[0] == '0' && !numeric_leading_zero_allowed)
      return fail(std::string("invalid leading zero in ") + what);
    if (at < text.size() && text[at] == '.') {
      // Another segment must follow the dot, so a trailing dot ends in the empty-segment refusal
      // above.
      ++at;
      continue;
    }
    if (at == text.size() || text[at] == stop) break;
    return unexpected(text, at, what);
  }
  return std::string(text.substr(start, at - start));
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> out;
  // An empty text has no identifiers, rather than one empty identifier, so it ranks below a text
  // that has some.
  if (s.empty()) return out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    out.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  return !s.empty();
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool an = all_digits(a), bn = all_digits(b);
  if (an && bn) {
    // Strip leading zeros (allowed in build metadata) and compare by length, then digits.
    auto strip = [](std::string_view s) {
      while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
      return s;
    };
    // Comparing as text lets numbers of any length be ordered without overflow: "9" is below "10"
    // because it is shorter, and "10" below "12" by its digits.
    std::string_view sa = strip(a), sb = strip(b);
    if (sa.size() != sb.size()) return sa.size() <=> sb.size();
    if (auto c = sa.compare(sb); c != 0) return c <=> 0;
    // Equal values written with different numbers of zeros still differ, with "1" below "01";
    // otherwise two distinct versions would compare equal.
    return a.size() <=> b.size();
  }
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  auto as = split_dots(a), bs = split_dots(b);
  // The first difference decides. When one list is the start of the other, the shorter one is
  // lower: "alpha" is below "alpha.1".
  for (std::size_t i = 0; i < as.size() && i < bs.size(); ++i)
    if (auto c = compare_identifier(as[i], bs[i]); c != 0) return c;
  return as.size() <=> bs.size();
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  if (text.empty()) return fail("empty string, expected a semver version");
  SemVer v;
  std::size_t at = 0;
  auto major = number(text, at, "major version number");
  if (!major) return Error{major.error()};
  v.major = *major;
  if (at >= text.size() || text[at] != '.') return unexpected(text, at, "major version number");
  ++at;
  auto minor = number(text, at, "minor version number");
  if (!minor) return Error{minor.error()};
  v.minor = *minor;
  if (at >= text.size() || text[at] != '.') return unexpected(text, at, "minor version number");
  ++at;
  auto patch = number(text, at, "patch version number");
  if (!patch) return Error{patch.error()};
  v.patch = *patch;
  if (at < text.size() && text[at] == '-') {
    ++at;
    auto pre = identifiers(text, at, '+', "pre-release identifier", false);
    if (!pre) return Error{pre.error()};
    v.pre = *pre;
  }
  if (at < text.size() && text[at] == '+') {
    ++at;
    // No separator ends build metadata, so '\0' is passed as the stop. A second "+" is refused
    // inside the helper, and a real NUL is left for the check at the end.
    auto build = identifiers(text, at, '\0', "build metadata", true);
    if (!build) return Error{build.error()};
    v.build = *build;
  }
  // Whatever the optional parts did not take is refused, such as the "x" in "1.2.3x".
  if (at < text.size()) return fail("unexpected character " + quoted(text[at]) + " after patch version number");
  return v;
}

std::string SemVer::text() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + pre;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // Needed as a separate case because the list comparison would put an empty pre-release lowest,
  // ranking 1.0.0 below 1.0.0-rc.1 instead of above it.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (auto c = compare_identifiers(a.pre, b.pre); c != 0) return c;
  // Build metadata counts here, although the SemVer standard leaves it out of precedence: 1.0.0+2
  // is above 1.0.0+1, and so newer for is_newer_version.
  return compare_identifiers(a.build, b.build);
}

bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }

bool is_newer_version(std::string_view candidate, std::string_view than) {
  auto a = SemVer::parse(candidate);
  auto b = SemVer::parse(than);
  return a && b && *a > *b;
}

}  // namespace corvane
