#pragma once
// The program-update manifest (desktop/latest.json): the offered version, its notes and date,
// and per target platform the installer's address and minisign signature.

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "web_update/semver.hpp"

namespace corvane {

struct Release {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> date;  // as `format_release_date` writes it
  std::string url;                  // the installer
  std::string signature;            // Base64 of its minisign signature file
};

// The platform key of this build, e.g. "linux-x86_64".
std::string_view release_target();

// Reads the manifest. The entry for `target` is taken from `platforms` ("<target>-deb" first,
// then "<target>"); a manifest without `platforms` names its `url` and `signature` at the top.
Result<Release> parse_release_manifest(std::string_view json_text, std::string_view target);

// An RFC 3339 date-time written as date, space, time, space, offset, for example
// "2025-06-01T08:30:00Z" as "2025-06-01 8:30:00.0 +00:00:00". Nothing when it does not read.
std::optional<std::string> format_release_date(std::string_view rfc3339);

}  // namespace corvane
