#pragma once
// Relative names as Windows reads them ("/" and "\" both separate), which is how bundle entry
// names and asset keys are judged on every platform.

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct WindowsPath {
  bool prefixed = false;  // a drive ("C:") or other prefix
  bool rooted = false;    // starts at a separator
  bool has_nul = false;
  // The components: "." only when it leads, ".." where written, names otherwise. Empty
  // components (repeated separators) are skipped.
  std::vector<std::string_view> parts;
};

WindowsPath split_windows_path(std::string_view text);

}  // namespace corvane
