#pragma once

#include <string>

#include "asset_set.hpp"

namespace corvane::embedder {

// C++ source that defines `qualified_name` (e.g. "corvane::config::embedded_web_assets") as a
// constant-initialised framework::EmbeddedAssetTable holding `set`.
std::string write_table_source(const AssetSet& set, const std::string& qualified_name,
                               const std::string& origin);

}  // namespace corvane::embedder
