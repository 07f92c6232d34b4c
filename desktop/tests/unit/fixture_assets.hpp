#pragma once
// The test web application (tests/fixtures/webapp), embedded by the asset embedder as the build
// embeds the real one.

#include "framework/asset_table.hpp"

namespace corvane::testing {
extern const framework::EmbeddedAssetTable fixture_assets;
}
