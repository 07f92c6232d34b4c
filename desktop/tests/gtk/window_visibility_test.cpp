// The program's window iconified and restored the way a window manager does it (its X window
// unmapped and mapped again from outside), over the program's start-up and its sign-in page: the
// page is hidden while the window is iconified, so that its endless animations stop and its
// timers are throttled, and visible again once the window is back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_polling.hpp"
#include "page_app.hpp"
#include "own_x11_window.hpp"

using namespace corvane;
using namespace std::chrono_literals;

TEST(WindowVisibility, AnIconifiedWindowsPageIsHiddenAndARestoredOnesVisible) {
  corvane::testing::OwnX11Window x11;
  ASSERT_TRUE(x11.ok()) << "no X display";
  corvane::testing::PageApp program("visibility");
  ASSERT_NE(program.app(), nullptr);
  framework::App& app = *program.app();

  // What the page says a second after each step: the sign-in page shown, the window
  // iconified, the window restored. The page answers through its title.
  std::vector<std::string> seen;
  const auto started = std::chrono::steady_clock::now();
  auto step_at = started;
  auto live = std::make_shared<bool>(true);
  corvane::testing::poll(app, live, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - started > 60s) {
      app.event_loop().exit(99);
      return true;
    }
    platform::Window* window = app.window("main");
    if (!window) return false;
    if (seen.empty() && window->title() != "probe:visible") {
      window->web_view().evaluate(
          "if (document.getElementById('auth-to-sign-in') || document.getElementById('auth-to-sign-up')) { "
          "const report = () => { document.title = 'probe:' + document.visibilityState; }; "
          "document.addEventListener('visibilitychange', report); report(); }");
      step_at = now;
      return false;
    }
    if (now - step_at < 1s || !x11.find()) return false;
    seen.push_back(window->title());
    step_at = now;
    if (seen.size() == 1) x11.iconify();
    if (seen.size() == 2) x11.restore();
    if (seen.size() < 3) return false;
    app.event_loop().exit(0);
    return true;
  });

  auto code = app.run();
  *live = false;
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"probe:visible", "probe:hidden", "probe:visible"}));
}
