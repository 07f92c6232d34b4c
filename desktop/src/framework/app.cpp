/*
 * Assembles the application and drives it through the platform's event loop. The builder fills in
 * an `App` it owns until `build` hands it over, so all registration has to come before that. Pages
 * and their calls share one scheme: the router has the IPC path from construction on, and `run`
 * adds the assets as its fallback. Window events reach the registered handlers in the order they
 * were added.
 */
#include "framework/app.hpp"

#include "framework/asset_protocol.hpp"
#include "framework/bridge_script.hpp"

namespace corvane::framework {

App::App(config::Context context, platform::Platform& platform)
    : context_(std::move(context)), platform_(platform), router_(std::make_shared<SchemeRouter>()) {
  // IPC has its own path on our scheme, ahead of every asset.
  ipc_ = std::make_unique<IpcBridge>(*this);
  router_->route(std::string(kIpcPath), ipc_->scheme_handler());
  // The first entry in `init_scripts_`, so the bridge's script comes ahead of those that plugins
  // or the program add.
  add_init_script(ipc_->init_script());
}

void App::add_init_script(std::string source) { init_scripts_.push_back(std::move(source)); }

std::string App::resolve_url(const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  return std::string(kOrigin) + "/" + path;
}

Result<platform::Window*> App::create_window(const platform::WindowConfig& config, const WebViewData& data) {
  platform::WebViewOptions options;
  options.url = resolve_url(config.url);
  if (data.data_dir) {
    options.data_dir = *data.data_dir;
    options.cache_dir = *data.data_dir / "cache";
  }
  for (const auto& source : init_scripts_) {
    // The pattern limits each script to pages of our own origin, so another site shown in the
    // window does not get it.
    options.scripts.push_back(platform::UserScript{source, {std::string(kOrigin) + "/*"}});
  }
  options.icon_png.assign(context_.default_window_icon.begin(), context_.default_window_icon.end());
  options.allow_navigation = may_navigate_to;
  auto window = event_loop().create_window(config, options);
  if (!window) return window;
  wire(**window);
  return window;
}

void App::wire(platform::Window& window) {
  // The callbacks below each hold a copy of this lambda, with references to the application and
  // the window, so both must still exist when an event comes. The handlers share one event object:
  // a later one sees, and can change, what an earlier one set.
  auto dispatch = [this, &window](WindowEvent& event) {
    for (auto& handler : window_event_handlers_) handler(*this, window, event);
  };
  window.on_close_requested([dispatch]() {
    WindowEvent event;
    event.kind = WindowEvent::Kind::CloseRequested;
    dispatch(event);
    // True lets the window close, so with no handler registered it closes.
    return !event.prevent_close;
  });
  window.on_state_changed([this, dispatch](const platform::WindowState& state) {
    // The pages are told of the new state before the program's own handlers run.
    ipc_->emit(kWindowResizedEvent, {{"width", state.width}, {"height", state.height}, {"maximized", state.maximized}});
    WindowEvent event;
    event.kind = WindowEvent::Kind::StateChanged;
    event.state = state;
    dispatch(event);
  });
  window.on_destroyed([dispatch]() {
    WindowEvent event;
    event.kind = WindowEvent::Kind::Destroyed;
    dispatch(event);
  });
  window.on_page_load([this, &window](const platform::PageLoadEvent& load) {
    for (auto& handler : page_load_handlers_) handler(*this, window, load);
  });
  window.on_page_gone([this, &window](platform::PageGone why) {
    for (auto& handler : page_gone_handlers_) handler(*this, window, why);
  });
  window.on_print_done([this, &window](const platform::PrintOutcome& outcome) {
    for (auto& handler : print_done_handlers_) handler(*this, window, outcome);
  });
}

Result<int> App::run() {
  platform::EventLoop& loop = event_loop();
  if (context_.assets) {
    context_.assets->setup();
    router_->set_fallback(std::make_shared<AssetProtocol>(*context_.assets, context_.config.csp));
  }
  // The router is shared, so routes that plugins add in their setup below still reach the
  // registered scheme.
  loop.register_scheme(kScheme, router_);
  for (const auto& plugin : plugins_.all()) {
    if (auto ready = plugin->setup(*this); !ready) return fail(ready.error());
  }
  std::optional<std::string> setup_error;
  // Queued now and run by the loop further down. The captured locals belong to this frame, which
  // lasts until `loop.run` returns.
  loop.post([this, &loop, &setup_error]() {
    // Windows marked to be created with the application come first, then the setup hook.
    Result<void> done;
    for (const auto& config : context_.config.windows) {
      if (!config.create) continue;
      if (auto window = create_window(config); !window) {
        done = fail(window.error());
        break;
      }
    }
    // `done` starts out as success, so the hook runs only if each window marked for creation was
    // made, or none was marked.
    if (done && setup_) done = setup_(*this);
    if (!done) {
      setup_error = done.error();
      // Windows made before the failure are taken down, so none stays open with the application
      // half set up.
      for (platform::Window* window : loop.windows()) window->destroy();
      loop.exit(101);
    }
  });
  auto code = loop.run();
  // The error takes the place of the exit code 101, which callers of `run` therefore do not see in
  // this case.
  if (setup_error) return fail(*setup_error);
  return code;
}

// The constructor of `App` is private and open to this class as a friend; `std::make_unique` could
// not call it.
AppBuilder::AppBuilder(config::Context context, platform::Platform& platform)
    : app_(new App(std::move(context), platform)) {}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  // A failed registration does not break the chain of calls; the error waits for `build`.
  if (auto added = app_->plugins_.add(std::move(plugin)); !added) note_error(added.error());
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  // A second call replaces the hook, whereas the event handlers below add up.
  app_->setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::on_window_event(WindowEventHandler handler) {
  app_->window_event_handlers_.push_back(std::move(handler));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
  app_->ipc_->set_invoke_handler(std::move(handler));
  return *this;
}

AppBuilder& AppBuilder::on_page_load(PageLoadHandler handler) {
  app_->page_load_handlers_.push_back(std::move(handler));
  return *this;
}

AppBuilder& AppBuilder::on_page_gone(PageGoneHandler handler) {
  app_->page_gone_handlers_.push_back(std::move(handler));
  return *this;
}

AppBuilder& AppBuilder::on_print_done(PrintDoneHandler handler) {
  app_->print_done_handlers_.push_back(std::move(handler));
  return *this;
}

void AppBuilder::note_error(std::string message) {
  // Later errors are dropped, since they may only follow from the first.
  if (!error_) error_ = std::move(message);
}

Result<std::unique_ptr<App>> AppBuilder::build() {
  // An error leaves the application with the builder. Success moves it out, so a second `build`
  // finds `app_` null and fails.
  if (error_) return fail(*error_);
  if (!app_) return fail("the application was built already");
  return std::move(app_);
}

}  // namespace corvane::framework
