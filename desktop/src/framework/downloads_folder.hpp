#pragma once
// Which folder is the user's Downloads folder, the root of the page's file scope.

#include <filesystem>
#include <optional>

#include "platform/platform.hpp"

namespace corvane::framework {

// The folder the user's settings name, unless it is the home folder or a folder above it (the
// user-dirs tool writes the home folder once the configured folder was deleted), or is not
// absolute: then <home>/Downloads, under the same rule (a link to the home folder is refused).
// Nothing when neither is known or allowed.
std::optional<std::filesystem::path> downloads_folder(const std::optional<std::filesystem::path>& configured,
                                                      const std::optional<std::filesystem::path>& home);

std::optional<std::filesystem::path> downloads_folder(const platform::Paths& paths);

}  // namespace corvane::framework
