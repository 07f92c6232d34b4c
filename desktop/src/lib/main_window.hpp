#pragma once
// Creates the program's one window, "main", when the event loop starts.

#include <filesystem>
#include <optional>

#include "framework/app.hpp"

namespace corvane {

// The first configured window, its web view keeping its data in <portable data>/webview when a
// portable data folder is given.
Result<void> setup_main_window(framework::App& app, const std::optional<std::filesystem::path>& portable_data_dir);

}  // namespace corvane
