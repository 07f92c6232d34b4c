#include "lib/page_recovery.hpp"

#include <cstdio>

#include "unsaved/close_guard.hpp"
#include "unsaved/unsaved.hpp"

namespace corvane {

Restart PageRecovery::on_page_gone(TimePoint now) {
  const bool soon = last_ && now >= *last_ && now - *last_ < kRepeatWindow;
  repeats_ = soon ? repeats_ + 1 : 0;
  last_ = now;
  if (repeats_ == 0) return Restart::where_it_was;
  return repeats_ == 1 ? Restart::at_start : Restart::none;
}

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

void handle_page_gone(framework::App& app, platform::Window& window, platform::PageGone why, PageRecovery& recovery) {
  if (window.label() != "main" || app.platform().clock == nullptr) return;
  handle_page_load_started(app.state<Unsaved>().get());
  const Restart restart = recovery.on_page_gone(app.platform().clock->steady_now());

  const auto& windows = app.context().config.windows;
  const std::string start = framework::App::resolve_url(windows.empty() ? "index.html" : windows.front().url);
  std::string shown = window.web_view().uri();
  if (!shown.starts_with(std::string(framework::kOrigin) + "/")) shown = start;

  std::fprintf(stderr, "the window's page %s; %s\n", reason_text(why),
               restart == Restart::none ? "it died again within a minute and is not started again"
                                        : "it is started again");
  if (restart == Restart::where_it_was) window.web_view().load(restarted_uri(shown));
  if (restart == Restart::at_start) window.web_view().load(restarted_uri(start));
}

}  // namespace corvane
