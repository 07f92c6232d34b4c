// The test host's web application: a page that counts its starts in local storage and shows the
// count in its title, which the window's title follows.
#include <string_view>

#include "config/context.hpp"

namespace corvane::config {

namespace {

constexpr std::string_view kIndex = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>loading</title></head>
<body><script>
  const starts = Number(localStorage.getItem('corvane-test-starts') || '0') + 1;
  localStorage.setItem('corvane-test-starts', String(starts));
  document.title = 'starts ' + starts;
</script></body></html>
)";

class CountingPage final : public framework::AssetProvider {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key != "/index.html") return std::nullopt;
    return std::vector<std::uint8_t>(kIndex.begin(), kIndex.end());
  }
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override {
    return {{"/index.html", std::span(reinterpret_cast<const std::uint8_t*>(kIndex.data()), kIndex.size())}};
  }
  std::vector<framework::CspHash> csp_hashes(std::string_view) const override { return {}; }
};

}  // namespace

std::unique_ptr<framework::AssetProvider> make_embedded_assets() { return std::make_unique<CountingPage>(); }

}  // namespace corvane::config
