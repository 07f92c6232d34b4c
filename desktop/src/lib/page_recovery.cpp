/*
 * Brings a dead page back, or gives up and shows a notice. handle_page_gone asks PageRecovery what
 * to do with this death, then loads either the address last shown or the start page, both marked
 * as restarted. After giving up, the notice's buttons are the way on: one clears the death count
 * and loads the start page, the other ends the event loop.
 */
#include "lib/page_recovery.hpp"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "unsaved/close_guard.hpp"
#include "unsaved/unsaved.hpp"

namespace corvane {

// The gap is measured from the previous death, not from the first. Deaths at 0, 30 and 70 seconds
// give where_it_was, at_start and none, as the gaps of 30 and 40 are under 60; a further death at
// 130 seconds has a gap of exactly 60 and starts over with where_it_was. A clock value before the
// last one also counts as a first death.
Restart PageRecovery::on_page_gone(TimePoint now) {
  const bool soon = last_ && now >= *last_ && now - *last_ < kRepeatWindow;
  repeats_ = soon ? repeats_ + 1 : 0;
  last_ = now;
  if (repeats_ == 0) return Restart::where_it_was;
  return repeats_ == 1 ? Restart::at_start : Restart::none;
}

// Turns "index.html?a=1#/b" into "index.html?restarted#/b". The fragment is cut off before the
// query is looked for, so a question mark inside the route is kept. Any earlier query is dropped,
// so repeated restarts do not pile up marks.
std::string restarted_uri(std::string_view uri) {
  const std::size_t hash = uri.find('#');
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : uri.substr(hash);
  std::string_view base = uri.substr(0, hash);
  base = base.substr(0, base.find('?'));
  return std::string(base) + "?" + std::string(kRestartedMark) + std::string(fragment);
}

namespace {

const char* reason_text(platform::PageGone why) {
  switch (why) {
    case platform::PageGone::crashed: return "crashed";
    case platform::PageGone::memory_limit: return "was stopped for its memory use";
    case platform::PageGone::ended: return "ended";
  }
  return "ended";
}

}  // namespace

platform::Notice page_stopped_notice(bool chinese, std::function<void()> restart, std::function<void()> quit) {
  platform::Notice notice;
  if (chinese) {
    notice.title = "页面已停止运行";
    notice.text = "窗口中的页面在一分钟内多次意外停止，不再自动重新启动。其中未保存的更改已丢失。";
    notice.actions = {{"重新启动", std::move(restart)}, {"退出", std::move(quit)}};
  } else {
    notice.title = "The page stopped working";
    notice.text =
        "The window's page stopped unexpectedly several times within a minute and is not started again. "
        "Unsaved changes in it were lost.";
    notice.actions = {{"Restart", std::move(restart)}, {"Quit", std::move(quit)}};
  }
  return notice;
}

namespace {

bool system_speaks_chinese() {
  // With a null locale, setlocale only reports the current setting; "zh_CN.UTF-8" matches, while
  // the initial "C" gives English.
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  return messages != nullptr && std::strncmp(messages, "zh", 2) == 0;
}

}  // namespace

void handle_page_gone(framework::App& app, platform::Window& window, platform::PageGone why, PageRecovery& recovery) {
  if (window.label() != "main" || app.platform().clock == nullptr) return;
  handle_page_load_started(app.state<Unsaved>().get());
  const Restart restart = recovery.on_page_gone(app.platform().clock->steady_now());

  const auto& windows = app.context().config.windows;
  const std::string start = framework::App::resolve_url(windows.empty() ? "index.html" : windows.front().url);
  std::string shown = window.web_view().uri();
  // An address outside the program's own origin, an empty one included, cannot be restored, so the
  // start page takes its place.
  if (!shown.starts_with(std::string(framework::kOrigin) + "/")) shown = start;

  std::fprintf(stderr, "the window's page %s; %s\n", reason_text(why),
               restart == Restart::none ? "it died again within a minute and is not started again"
                                        : "it is started again");
  if (restart != Restart::none) window.hide_notice();
  if (restart == Restart::where_it_was) window.web_view().load(restarted_uri(shown));
  if (restart == Restart::at_start) window.web_view().load(restarted_uri(start));
  if (restart != Restart::none) return;

  // Found again by label: the window may be gone by the time a button is pressed.
  const std::string label = window.label();
  // The button may be pressed long after this function returns, so label and start are copied,
  // while app and recovery are held by reference and must outlive the notice.
  auto bring_back = [&app, &recovery, label, start] {
    platform::Window* w = app.window(label);
    if (w == nullptr) return;
    // Without this the count would still stand at two or more, and another death within the minute
    // would bring the notice straight back.
    recovery.forget();
    w->hide_notice();
    w->web_view().load(start);
  };
  auto quit = [&app] {
    for (platform::Window* w : app.event_loop().windows()) w->destroy();
    app.event_loop().exit(0);
  };
  window.show_notice(page_stopped_notice(system_speaks_chinese(), bring_back, quit));
}

}  // namespace corvane
