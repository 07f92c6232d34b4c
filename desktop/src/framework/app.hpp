#pragma once
// Our web-view application framework: an application is built once from the generated context,
// its plugins, setup hook, managed states and handlers, then runs the platform's event loop.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/context.hpp"
#include "framework/ipc_bridge.hpp"
#include "framework/plugin.hpp"
#include "framework/scheme_router.hpp"
#include "framework/state.hpp"
#include "platform/platform.hpp"

namespace corvane::framework {

// The application's own scheme and origin.
inline constexpr const char* kScheme = "corvane";
inline constexpr const char* kOrigin = "corvane://localhost";

struct WindowEvent {
  enum class Kind { CloseRequested, StateChanged, Destroyed };
  Kind kind = Kind::CloseRequested;
  platform::WindowState state;  // for StateChanged
  // For CloseRequested: set to keep the window open.
  bool prevent_close = false;
};

class App;
using SetupHook = std::function<Result<void>(App&)>;
using WindowEventHandler = std::function<void(App&, platform::Window&, WindowEvent&)>;
using PageLoadHandler = std::function<void(App&, platform::Window&, const platform::PageLoadEvent&)>;
using PageGoneHandler = std::function<void(App&, platform::Window&, platform::PageGone)>;
using PrintDoneHandler = std::function<void(App&, platform::Window&, const platform::PrintOutcome&)>;

// Where a window's web view keeps its website data; absent: the application's default folders.
struct WebViewData {
  std::optional<std::filesystem::path> data_dir;
};

class App {
 public:
  const config::Context& context() const { return context_; }
  config::Context& context() { return context_; }
  platform::Platform& platform() { return platform_; }
  platform::EventLoop& event_loop() { return *platform_.event_loop; }
  const PluginRegistry& plugins() const { return plugins_; }
  const StateRegistry& states() const { return states_; }
  template <typename T>
  std::shared_ptr<T> state() const {
    return states_.get<T>();
  }
  // The application's scheme; plugins add their routes (e.g. IPC) here.
  SchemeRouter& scheme() { return *router_; }
  // The IPC bridge: the page's calls, the plugins' commands and scopes, events to the pages.
  IpcBridge& ipc() { return *ipc_; }
  // Added to every web view created afterwards (document start, top frame, our origin only).
  void add_init_script(std::string source);

  // Creates a window with its web view from a window configuration. An app-relative URL
  // ("index.html") is resolved against the application's origin.
  Result<platform::Window*> create_window(const platform::WindowConfig& config, const WebViewData& data = {});
  platform::Window* window(std::string_view label) { return event_loop().window(label); }

  // Sets the plugins up, runs the setup hook once the loop is ready, and runs the loop. An error
  // of a plugin or of the setup hook ends the run before any window is left open.
  Result<int> run();

  // The URL a window configuration's page resolves to.
  static std::string resolve_url(const std::string& url);

 private:
  friend class AppBuilder;
  App(config::Context context, platform::Platform& platform);
  void wire(platform::Window& window);

  config::Context context_;
  platform::Platform& platform_;
  PluginRegistry plugins_;
  StateRegistry states_;
  SetupHook setup_;
  std::vector<WindowEventHandler> window_event_handlers_;
  std::vector<PageLoadHandler> page_load_handlers_;
  std::vector<PageGoneHandler> page_gone_handlers_;
  std::vector<PrintDoneHandler> print_done_handlers_;
  std::vector<std::string> init_scripts_;
  std::shared_ptr<SchemeRouter> router_;
  std::unique_ptr<IpcBridge> ipc_;
};

class AppBuilder {
 public:
  AppBuilder(config::Context context, platform::Platform& platform);

  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& setup(SetupHook hook);
  template <typename T>
  AppBuilder& manage(std::shared_ptr<T> value, std::string name) {
    if (!app_->states_.manage(std::move(value), name)) note_error("state " + name + " is managed already");
    return *this;
  }
  AppBuilder& on_window_event(WindowEventHandler handler);
  AppBuilder& on_page_load(PageLoadHandler handler);
  // The process behind a window's page went away (a crash, a memory-limit kill).
  AppBuilder& on_page_gone(PageGoneHandler handler);
  // A print a page started failed, or wrote the file it was offered.
  AppBuilder& on_print_done(PrintDoneHandler handler);
  // The dispatcher of the program's own commands, asked before the plugins' commands.
  AppBuilder& invoke_handler(InvokeHandler handler);

  const config::Context& context() const { return app_->context_; }
  platform::Platform& platform() { return app_->platform(); }
  const PluginRegistry& plugins() const { return app_->plugins_; }
  const StateRegistry& states() const { return app_->states_; }

  // Fails with the first registration error.
  Result<std::unique_ptr<App>> build();

 private:
  void note_error(std::string message);
  std::unique_ptr<App> app_;
  std::optional<std::string> error_;
};

}  // namespace corvane::framework
