#include "framework/downloads_folder.hpp"

#include <system_error>

namespace corvane::framework {

namespace {

namespace fs = std::filesystem;

// Links and "." or ".." parts resolved as far as the folders exist.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path out = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : out;
}

// Whether `inner` is `outer` or lies below it, part by part (a trailing "/" makes no part).
bool is_within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (const auto& part : outer) {
    if (part.empty()) continue;
    while (i != inner.end() && i->empty()) ++i;
    if (i == inner.end() || *i != part) return false;
    ++i;
  }
  return true;
}

}  // namespace

std::optional<fs::path> downloads_folder(const std::optional<fs::path>& configured,
                                         const std::optional<fs::path>& home) {
  if (configured && configured->is_absolute()) {
    const fs::path folder = resolved(*configured);
    const bool covers_home = home ? is_within(resolved(*home), folder) : folder == folder.root_path();
    if (!covers_home) return *configured;
  }
  if (home && home->is_absolute()) return *home / "Downloads";
  return std::nullopt;
}

std::optional<fs::path> downloads_folder(const platform::Paths& paths) {
  return downloads_folder(paths.configured_download_dir(), paths.home_dir());
}

}  // namespace corvane::framework
