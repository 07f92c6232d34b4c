// The web application embedded in the executable, as the build's asset embedder made it.
#include "config/context.hpp"
#include "framework/embedded_assets.hpp"

namespace corvane::config {

extern const framework::EmbeddedAssetTable embedded_web_assets;

std::unique_ptr<framework::AssetProvider> make_embedded_assets() {
  return std::make_unique<framework::EmbeddedAssets>(embedded_web_assets);
}

}  // namespace corvane::config
