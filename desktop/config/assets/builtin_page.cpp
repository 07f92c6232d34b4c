// A single page served until the built web application is embedded.
#include <string_view>

#include "config/context.hpp"

namespace corvane::config {

namespace {

constexpr std::string_view kIndex = R"(<!doctype html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>VORN Corvane</title>
<style>html,body{margin:0;height:100%;background:#0f1a24;color:#e6edf3;font-family:sans-serif}
main{display:flex;height:100%;align-items:center;justify-content:center;font-size:28px}</style>
</head>
<body><main>VORN Corvane</main></body>
</html>
)";

class BuiltinPage final : public framework::AssetProvider {
 public:
  // Only the exact key "/index.html" has a page; any other key gives nullopt. The result is a
  // fresh copy of the text, owned by the caller.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key != "/index.html") return std::nullopt;
    return std::vector<std::uint8_t>(kIndex.begin(), kIndex.end());
  }
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override {
    // The span points into the string literal, so it stays valid as long as the program runs.
    return {{"/index.html", std::span(reinterpret_cast<const std::uint8_t*>(kIndex.data()), kIndex.size())}};
  }
  // The page has an inline style but no script, and the policy admits inline styles through
  // 'unsafe-inline', so there is nothing to hash.
  std::vector<framework::CspHash> csp_hashes(std::string_view) const override { return {}; }
};

}  // namespace

std::unique_ptr<framework::AssetProvider> make_embedded_assets() { return std::make_unique<BuiltinPage>(); }

}  // namespace corvane::config
