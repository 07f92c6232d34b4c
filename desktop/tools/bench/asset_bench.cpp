// Figures for the embedded web application: the cost of a look-up (hash, probe, comparison) and
// of serving a file (look-up plus Brotli decoding). Built and run by hand (see tools/CMakeLists.txt).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "config/context.hpp"
#include "framework/asset_table.hpp"
#include "framework/embedded_assets.hpp"

namespace corvane::config {
extern const framework::EmbeddedAssetTable embedded_web_assets;
}

int main() {
  using clock = std::chrono::steady_clock;
  const auto& table = corvane::config::embedded_web_assets;
  const corvane::framework::EmbeddedAssets assets(table);

  std::vector<std::string> keys;
  std::size_t stored = 0;
  for (const auto& a : assets.iter()) {
    keys.emplace_back(a.key);
    stored += a.bytes.size();
  }
  if (keys.empty()) return 1;

  constexpr int kRounds = 200'000;
  std::size_t found = 0;
  auto start = clock::now();
  for (int i = 0; i < kRounds; ++i) found += corvane::framework::find_asset(table, keys[i % keys.size()]) != nullptr;
  const double lookup_ns = std::chrono::duration<double, std::nano>(clock::now() - start).count() / kRounds;

  std::size_t served = 0;
  start = clock::now();
  for (const std::string& key : keys) served += assets.get(key)->size();
  const double serve_s = std::chrono::duration<double>(clock::now() - start).count();

  std::printf("files: %zu, stored: %zu bytes, served: %zu bytes\n", keys.size(), stored, served);
  std::printf("look-up: %.1f ns (%zu of %d found)\n", lookup_ns, found, kRounds);
  std::printf("get of every file: %.1f ms, %.0f MB/s decoded\n", serve_s * 1e3, served / serve_s / 1e6);
  return 0;
}
