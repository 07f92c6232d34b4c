#pragma once
// When the process behind the main window's page dies (a crash, a kill for its memory), the
// window would stay empty for good: the page is started again instead, with a mark in its
// address from which it tells the user, and a page that keeps dying is not restarted in a loop.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app.hpp"

namespace corvane {

// The query parameter the restarted page finds in its address (and takes out of it).
inline constexpr std::string_view kRestartedMark = "restarted";
// Deaths closer together than this count as repeated.
inline constexpr std::chrono::seconds kRepeatWindow{60};

enum class Restart {
  where_it_was,  // the page at the address it had, its route included
  at_start,      // the start page, which opens none of what was shown when it died
  none,          // not again: it died twice more within the window
};

// Decides, death by death, how the page is brought back: where it was the first time (or a
// minute or more after the death before); at the start page when it dies again within a minute;
// not at all when that dies within a minute too.
class PageRecovery {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  Restart on_page_gone(TimePoint now);
  // The user brought the page back by hand: the next death counts as the first.
  void forget() { *this = PageRecovery(); }

 private:
  std::optional<TimePoint> last_;
  int repeats_ = 0;
};

// `uri` with the restarted mark as its query, its fragment (the page's route) kept.
std::string restarted_uri(std::string_view uri);

// What the window says, drawn by the host, when the page is not started again: in Chinese when
// the system's language is, else in English (the page's own language died with it).
platform::Notice page_stopped_notice(bool chinese, std::function<void()> restart, std::function<void()> quit);

// For the main window: resets the close guard (the input it guarded died with the page) and
// brings the page back as `recovery` decides. When it is not started again, the window shows
// the host's own notice, whose Restart loads the start page and whose Quit ends the program.
void handle_page_gone(framework::App& app, platform::Window& window, platform::PageGone why, PageRecovery& recovery);

}  // namespace corvane
