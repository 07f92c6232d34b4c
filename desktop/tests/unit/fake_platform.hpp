/*
 * Replaces the system's windows, event loop and folders with objects that keep their state in
 * public members. A test gets the set from make_fake_platform(), fills in the paths before
 * building the app, lets run() work through the queue on its own thread, then reads what was
 * recorded. The close and print handlers are kept for request_close() or the test to call; the
 * other window handlers are dropped, so their events never arrive.
 */
#pragma once
// A platform without a display: records the windows asked for and runs posted tasks in run().

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace corvane::testing {

// A clock that stands where the test puts it.
struct FakeClock : platform::Clock {
  // Starts at the clock's epoch and moves only when a test assigns it.
  std::chrono::steady_clock::time_point t{};
  // The wall clock stays at its epoch, whatever t says.
  std::chrono::system_clock::time_point now() const override { return {}; }
  std::chrono::steady_clock::time_point steady_now() const override { return t; }
};

class FakeWebView final : public platform::WebView {
 public:
  std::string uri() const override { return uri_; }
  // Nothing is fetched; uri() simply answers the last address loaded.
  void load(const std::string& url) override { uri_ = url; }
  void reload() override {}
  void evaluate(const std::string&) override {}
  void print() override {}
  void set_print_file(const std::filesystem::path& file) override { print_file = file; }
  // Where a print was to go, for tests to read; print() itself writes nothing.
  std::filesystem::path print_file;

 private:
  std::string uri_;
};

class FakeWindow final : public platform::Window {
 public:
  FakeWindow(platform::WindowConfig config, platform::WebViewOptions options)
      : config(std::move(config)), options(std::move(options)) {
    // Here the bare name options would mean the constructor's parameter, which has been moved
    // from, so this-> is needed to reach the member.
    view_.load(this->options.url);
  }
  const std::string& label() const override { return config.label; }
  platform::WebView& web_view() override { return view_; }
  std::string title() const override { return config.title; }
  // The title lives in config, so config.title shows the latest title and not the one the window
  // was created with.
  void set_title(const std::string& title) override { config.title = title; }
  platform::WindowState state() const override { return {}; }
  void minimize() override {}
  void toggle_maximize() override {}
  bool is_maximized() const override { return false; }
  void show() override {}
  void focus() override {}
  void request_close() override {
    // Without a handler the window closes at once; with one, it closes only if the handler answers
    // true.
    if (!close_requested || close_requested()) destroy();
  }
  // Only a mark is set. The object stays in the loop's list, so pointers to it remain valid and a
  // test can still inspect it.
  void destroy() override { destroyed = true; }
  void start_drag() override {}
  void start_resize(platform::ResizeEdge) override {}
  void show_notice(const platform::Notice& shown) override { notice = shown; }
  void hide_notice() override { notice.reset(); }
  bool notice_shown() const override { return notice.has_value(); }
  std::optional<platform::Notice> notice;
  void on_close_requested(std::function<bool()> handler) override { close_requested = std::move(handler); }
  void on_state_changed(std::function<void(const platform::WindowState&)>) override {}
  void on_page_load(std::function<void(const platform::PageLoadEvent&)>) override {}
  void on_page_gone(std::function<void(platform::PageGone)>) override {}
  void on_print_done(std::function<void(const platform::PrintOutcome&)> handler) override {
    print_done = std::move(handler);
  }
  // A test calls this itself to report an outcome, since print() does not.
  std::function<void(const platform::PrintOutcome&)> print_done;
  void on_destroyed(std::function<void()>) override {}

  platform::WindowConfig config;
  platform::WebViewOptions options;
  std::function<bool()> close_requested;
  bool destroyed = false;

 private:
  FakeWebView view_;
};

class FakeEventLoop final : public platform::EventLoop {
 public:
  void register_scheme(const std::string& scheme, std::shared_ptr<platform::SchemeHandler> handler) override {
    schemes.emplace_back(scheme, std::move(handler));
  }
  Result<platform::Window*> create_window(const platform::WindowConfig& config,
                                          const platform::WebViewOptions& options) override {
    // The list owns the windows through pointers, so their addresses hold when it grows.
    created.push_back(std::make_unique<FakeWindow>(config, options));
    return static_cast<platform::Window*>(created.back().get());
  }
  platform::Window* window(std::string_view label) override {
    for (auto& w : created) {
      // Destroyed windows are skipped, so a label can be used again. If two open windows share
      // one, the first created is found.
      if (w->label() == label && !w->destroyed) return w.get();
    }
    return nullptr;
  }
  std::vector<platform::Window*> windows() override {
    std::vector<platform::Window*> open;
    for (auto& w : created) {
      if (!w->destroyed) open.push_back(w.get());
    }
    return open;
  }
  Result<int> run() override {
    // An empty queue ends the loop instead of waiting. Tasks posted by a running task still run in
    // the same call. After exit(3) in the first of two tasks, the second stays queued and 3 is
    // returned.
    while (!tasks.empty() && !exited) {
      // The task leaves the queue before it is called, so a nested run() does not start it again.
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
    return exit_code;
  }
  void exit(int code) override {
    exit_code = code;
    exited = true;
  }
  void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  // The delay is ignored: tasks run in the order they were posted, even if a later one has the
  // shorter delay.
  void post_after(std::chrono::milliseconds, std::function<void()> task) override { post(std::move(task)); }

  std::vector<std::pair<std::string, std::shared_ptr<platform::SchemeHandler>>> schemes;
  std::vector<std::unique_ptr<FakeWindow>> created;
  std::deque<std::function<void()>> tasks;
  int exit_code = 0;
  bool exited = false;
};

class FakePaths final : public platform::Paths {
 public:
  std::optional<std::filesystem::path> user_data_dir() const override { return data; }
  std::optional<std::filesystem::path> user_cache_dir() const override { return std::nullopt; }
  std::optional<std::filesystem::path> home_dir() const override { return home; }
  std::optional<std::filesystem::path> configured_download_dir() const override { return downloads; }
  std::filesystem::path temp_dir() const override { return "/nonexistent-temp"; }
  std::optional<std::filesystem::path> executable_path() const override { return executable; }

  // Left unset, these stand for a system that cannot name the folder or file.
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> executable;
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> downloads;  // as the user's settings name it
};

// Only the paths and the event loop are filled in; other members keep the defaults of
// platform::Platform.
inline std::unique_ptr<platform::Platform> make_fake_platform() {
  auto platform = std::make_unique<platform::Platform>();
  platform->paths = std::make_unique<FakePaths>();
  platform->event_loop = std::make_unique<FakeEventLoop>();
  return platform;
}

// The cast is unchecked, so the platform must hold a FakeEventLoop, as one from
// make_fake_platform() does.
inline FakeEventLoop& fake_loop(platform::Platform& platform) {
  return static_cast<FakeEventLoop&>(*platform.event_loop);
}

}  // namespace corvane::testing
