// The program's window under a window manager (openbox, started for the test): a double click on
// the page's drag strip maximises the window and a second one restores it, the clicks coming
// through the X server as a person's would; the maximise button's tooltip follows the state.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "app_polling.hpp"
#include "own_x11_window.hpp"
#include "page_app.hpp"
#include "window_manager.hpp"

using namespace corvane;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Reports through the title, once the sign-in page is up: the maximise button's tooltip and a
// point of the drag strip left of the caption buttons, in the window's coordinates.
constexpr const char* kProbe =
    "(() => { const strip = [...document.querySelectorAll('.rk-window-strip')].pop();"
    "  const button = document.getElementById('window-maximize-btn');"
    "  if (!strip || !button || !(document.getElementById('auth-to-sign-in') || document.getElementById('auth-to-sign-up'))) return;"
    "  const box = strip.getBoundingClientRect();"
    "  document.title = 'probe:' + JSON.stringify({ tip: button.title, x: Math.round(box.left + 40),"
    "    y: Math.round(box.top + box.height / 2) }); })();";

}  // namespace

TEST(WindowManager, ADoubleClickOnTheStripMaximisesAndRestoresAndTheTooltipFollows) {
  corvane::testing::WindowManager manager;
  ASSERT_EQ(manager.problem(), "");
  corvane::testing::OwnX11Window x11;
  ASSERT_TRUE(x11.ok()) << "no X display with the XTest extension";
  corvane::testing::PageApp program("window-manager");
  ASSERT_NE(program.app(), nullptr);
  framework::App& app = *program.app();

  // The tooltips seen: before, maximised, restored.
  std::vector<std::string> tips;
  std::vector<bool> maximized;
  auto live = std::make_shared<bool>(true);
  corvane::testing::give_up_after(app, live, 90s);
  corvane::testing::poll(app, live, [&] {
    platform::Window* window = app.window("main");
    if (!window || !x11.find()) return false;
    const std::string title = window->title();
    const json report = title.starts_with("probe:{") ? json::parse(title.substr(6), nullptr, false) : json();
    window->web_view().evaluate(kProbe);
    if (!report.is_object()) return false;
    const bool is_max = window->is_maximized();
    const std::string tip = report["tip"];
    // Waits for the window and the page to agree on the state the last double click made.
    const bool want_max = tips.size() == 1;
    if (!tips.empty() && (is_max != want_max || tip == tips.back())) return false;
    tips.push_back(tip);
    maximized.push_back(is_max);
    if (tips.size() == 3) {
      app.event_loop().exit(0);
      return true;
    }
    const auto origin = x11.screen_position();
    if (!origin) return false;
    // Apart from the double click before by more than the double-click time: a person's second
    // double click, not a third and fourth click.
    int double_click_ms = 400;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms, nullptr);
    x11.double_click(origin->first + report["x"].get<int>(), origin->second + report["y"].get<int>(),
                     std::chrono::milliseconds(double_click_ms + 200));
    window->web_view().evaluate("document.title = 'clicked';");
    return false;
  });

  auto code = app.run();
  *live = false;
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0) << "99: the page never came up, or a double click changed nothing";
  EXPECT_EQ(tips, (std::vector<std::string>{"最大化", "还原", "最大化"}));
  EXPECT_EQ(maximized, (std::vector<bool>{false, true, false}));
}
