/*
 * Makes the window from the first configured entry and turns an empty list or a failed creation
 * into an error; without a portable folder the web view's data setting is left at its default.
 */
#include "lib/main_window.hpp"

namespace corvane {

Result<void> setup_main_window(framework::App& app, const std::optional<std::filesystem::path>& portable_data_dir) {
  const auto& windows = app.context().config.windows;
  if (windows.empty()) return fail("no window configured");
  const platform::WindowConfig config = windows.front();
  framework::WebViewData data;
  if (portable_data_dir) data.data_dir = *portable_data_dir / "webview";
  auto window = app.create_window(config, data);
  if (!window) return fail(window.error());
  return {};
}

}  // namespace corvane
