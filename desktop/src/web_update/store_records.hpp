#pragma once
// The records the web-bundle store keeps on disk: `state.json` and each bundle's
// `.corvane-bundle.json`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The version of the web application built into the program; a bundle is served only if newer.
inline constexpr const char* EMBEDDED_WEB_VERSION = "0.13.0";
// The level of the native command interface this build offers; a bundle must name exactly it.
inline constexpr std::uint32_t NATIVE_API = 2;

struct StateFile {
  std::optional<std::string> active;  // the bundle being served
  bool confirmed = false;             // it has confirmed a good start
  std::uint32_t launches = 0;         // its starts that have not confirmed yet
  std::optional<std::string> staged;  // active at the next start or on apply
  std::vector<std::string> bad;       // versions that failed to start; only ever appended

  bool operator==(const StateFile&) const = default;

  // Nothing when the text is not a state file: not UTF-8, not one JSON object, `confirmed` or
  // `launches` missing, a value of the wrong type. Unknown keys are ignored.
  static std::optional<StateFile> parse(std::string_view text);
  // Indented by two spaces, keys in the order above, no line break at the end.
  std::string serialise() const;
};

struct BundleMeta {
  std::string version;
  std::uint32_t native_api = NATIVE_API;

  bool operator==(const BundleMeta&) const = default;

  static std::optional<BundleMeta> parse(std::string_view text);
  // Compact: {"version":"0.14.0","native_api":2}.
  std::string serialise() const;
};

// True when `text` is well-formed UTF-8.
bool is_utf8(std::string_view text);

}  // namespace corvane
