#pragma once
// When the process behind the main window's page dies (a crash, a kill for its memory), the
// window would stay empty for good: the page is started again instead, with a mark in its
// address from which it tells the user, and a page that keeps dying is not restarted in a loop.

#include <chrono>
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

 private:
  std::optional<TimePoint> last_;
  int repeats_ = 0;
};

// `uri` with the restarted mark as its query, its fragment (the page's route) kept.
std::string restarted_uri(std::string_view uri);

// For the main window: resets the close guard (the input it guarded died with the page) and
// brings the page back as `recovery` decides.
void handle_page_gone(framework::App& app, platform::Window& window, platform::PageGone why, PageRecovery& recovery);

}  // namespace corvane
