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

// Whether the folder, with its links resolved, is the home folder or a folder above it; without a
// known home folder only the root is known to be.
bool covers_home(const fs::path& folder, const std::optional<fs::path>& home) {
  const fs::path real = resolved(folder);
  return home ? is_within(resolved(*home), real) : real == real.root_path();
}

}  // namespace

std::optional<fs::path> downloads_folder(const std::optional<fs::path>& configured,
                                         const std::optional<fs::path>& home) {
  if (configured && configured->is_absolute() && !covers_home(*configured, home)) return *configured;
  // The fall-back is held to the same rule: a Downloads that is a link to the home folder (or
  // above it) would open all of it to the page.
  if (home && home->is_absolute() && !covers_home(*home / "Downloads", home)) return *home / "Downloads";
  return std::nullopt;
}

std::optional<fs::path> downloads_folder(const platform::Paths& paths) {
  return downloads_folder(paths.configured_download_dir(), paths.home_dir());
}

}  // namespace corvane::framework
