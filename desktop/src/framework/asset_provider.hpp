#pragma once
// The source of the web application's files. The embedded table implements it, and so does the
// overlay that serves an installed web bundle instead.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::framework {

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string source;  // a quoted source such as "'sha256-...'"
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual void setup() {}
  // Keys are absolute paths with forward slashes ("/index.html"). Answers the file's bytes,
  // owned by the caller, or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // Every (key, stored bytes) pair, in the provider's own order.
  virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const = 0;
  // The content-security-policy hashes to allow for the HTML page `html_key`.
  virtual std::vector<CspHash> csp_hashes(std::string_view html_key) const = 0;
};

}  // namespace corvane::framework
