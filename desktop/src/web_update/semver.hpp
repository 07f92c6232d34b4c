#pragma once
// Semantic versions (2.0.0): parsing with a reason for refusal, precedence and canonical text.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace corvane {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // dot-separated identifiers without the leading "-"; empty: a release
  std::string build;  // build metadata without the leading "+"

  // Fails with the reason, such as "unexpected character 'v' while parsing major version number".
  static Result<SemVer> parse(std::string_view text);

  // "major.minor.patch[-pre][+build]".
  std::string text() const;
};

// Precedence: numbers, then a pre-release below its release, identifiers one by one (numeric
// ones numerically and below alphanumeric ones). Versions that differ only in build metadata
// are ordered by it, the same way, so that the order is total.
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
bool operator==(const SemVer& a, const SemVer& b);

// True only when both parse and `candidate` is greater: a text that is no version is never newer.
bool is_newer_version(std::string_view candidate, std::string_view than);

}  // namespace corvane
