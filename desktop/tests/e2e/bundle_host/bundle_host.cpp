// A test host for the web-update road: the program's own start-up, with a page that installs
// the signed bundle it finds in $CORVANE_TEST_FIXTURES through the bridge, applies it and
// reloads, and with $CORVANE_TEST_PUBKEY as the updater's public key (the build's own key has
// no secret key anywhere). The page shows how it went in its title.
#include <cstdlib>
#include <string_view>

#include "config/context.hpp"
#include "lib/preamble.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "web_update/files.hpp"

namespace corvane::config {

namespace {

constexpr std::string_view kIndex = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>embedded</title></head>
<body><script src="/driver.js"></script></body></html>
)";

constexpr std::string_view kDriver = R"(
(async () => {
  const ipc = window.__CORVANE__;
  try {
    const bytes = new Uint8Array(await (await fetch('/fixture/bundle.zip')).arrayBuffer());
    const signature = (await (await fetch('/fixture/bundle.sig')).text()).trim();
    const headers = { 'x-version': '0.14.0', 'x-native-api': '2', 'x-signature': signature };
    const version = await ipc.invoke('web_update_install', bytes, { headers });
    const status = await ipc.invoke('web_update_status');
    if (status.staged !== version || status.fromUpdate) throw 'unexpected status ' + JSON.stringify(status);
    await ipc.invoke('web_update_apply');
    location.reload();
  } catch (e) {
    document.title = 'embedded: ' + e;
  }
})();
)";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class DriverPage final : public framework::AssetProvider {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    for (const auto& file : iter())
      if (file.key == key) return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
    const char* fixtures = std::getenv("CORVANE_TEST_FIXTURES");
    if (fixtures && (key == "/fixture/bundle.zip" || key == "/fixture/bundle.sig"))
      return read_regular_file(std::filesystem::path(fixtures) / key.substr(9));
    return std::nullopt;
  }
  std::vector<framework::StoredAsset> iter() const override {
    return {{"/index.html", bytes_of(kIndex)}, {"/driver.js", bytes_of(kDriver)}};
  }
  std::vector<framework::CspHash> csp_hashes(std::string_view) const override { return {}; }
};

}  // namespace

std::unique_ptr<framework::AssetProvider> make_embedded_assets() { return std::make_unique<DriverPage>(); }

}  // namespace corvane::config

int main() {
  corvane::Startup startup;
  startup.build_context = [] {
    auto context = corvane::config::build_context();
    if (const char* key = std::getenv("CORVANE_TEST_PUBKEY")) context.config.updater.pubkey = key;
    return context;
  };
  startup.make_platform = [](const corvane::config::Context& context) {
    return corvane::platform::gtk::make_platform({context.config.identifier, corvane::first_thread()});
  };
  return corvane::run_startup(startup);
}
