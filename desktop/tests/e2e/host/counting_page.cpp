// The test host's web application: a page that counts its starts in local storage and shows the
// count in its title, which the window's title follows. The script is a file of its own: the
// policy refuses inline scripts that have no hash.
#include <string_view>

#include "config/context.hpp"

namespace corvane::config {

namespace {

constexpr std::string_view kIndex = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>loading</title></head>
<body><script src="/count.js"></script></body></html>
)";

constexpr std::string_view kCount = R"(
  const starts = Number(localStorage.getItem('corvane-test-starts') || '0') + 1;
  localStorage.setItem('corvane-test-starts', String(starts));
  document.title = 'starts ' + starts;
)";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class CountingPage final : public framework::AssetProvider {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    for (const auto& file : iter())
      if (file.key == key) return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
    return std::nullopt;
  }
  std::vector<framework::StoredAsset> iter() const override {
    return {{"/index.html", bytes_of(kIndex)}, {"/count.js", bytes_of(kCount)}};
  }
  std::vector<framework::CspHash> csp_hashes(std::string_view) const override { return {}; }
};

}  // namespace

std::unique_ptr<framework::AssetProvider> make_embedded_assets() { return std::make_unique<CountingPage>(); }

}  // namespace corvane::config
