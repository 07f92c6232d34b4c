#include "lib/page_recovery.hpp"

#include <gtest/gtest.h>

#include "fake_platform.hpp"
#include "unsaved/unsaved.hpp"

using namespace corvane;
using namespace std::chrono_literals;

using corvane::testing::FakeClock;

TEST(PageRecovery, RestartsWhereItWasThenAtTheStartThenNoMoreWithinAMinute) {
  struct Case {
    std::chrono::milliseconds at;  // since the first death
    Restart expected;
  };
  const std::vector<Case> cases = {
      {0s, Restart::where_it_was},
      {30s, Restart::at_start},        // again within a minute
      {59'999ms, Restart::none},       // and again: no loop
      {110s, Restart::none},           // still less than a minute after the death before
      {180s, Restart::where_it_was},   // a minute of quiet starts afresh
      {240s, Restart::where_it_was},   // exactly a minute later is not "within"
      {241s, Restart::at_start},
  };
  PageRecovery recovery;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.count());
    EXPECT_EQ(recovery.on_page_gone(PageRecovery::TimePoint{} + 1000s + c.at), c.expected);
  }
}

TEST(PageRecovery, TheMarkGoesIntoTheQueryAndTheRouteStays) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"corvane://localhost/index.html", "corvane://localhost/index.html?restarted"},
      {"corvane://localhost/index.html#/jobs/42?file=a.dxf", "corvane://localhost/index.html?restarted#/jobs/42?file=a.dxf"},
      {"corvane://localhost/?restarted#/", "corvane://localhost/?restarted#/"},
      {"corvane://localhost/index.html?x=1#/settings", "corvane://localhost/index.html?restarted#/settings"},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(restarted_uri(uri), expected) << uri;
}

namespace {

// The program's main window over a fake platform, with the close guard's state and a clock the
// test moves.
struct RecoveryApp {
  std::unique_ptr<platform::Platform> platform = corvane::testing::make_fake_platform();
  FakeClock* time = nullptr;
  std::shared_ptr<Unsaved> unsaved = std::make_shared<Unsaved>();
  std::unique_ptr<framework::App> app;
  corvane::testing::FakeWindow* window = nullptr;

  RecoveryApp() {
    auto clock = std::make_unique<FakeClock>();
    time = clock.get();
    platform->clock = std::move(clock);
    config::Context context;
    platform::WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    context.config.windows = {main};
    framework::AppBuilder builder(std::move(context), *platform);
    builder.manage(unsaved, "Unsaved");
    auto built = builder.build();
    EXPECT_TRUE(built) << built.error();
    if (!built) return;
    app = std::move(*built);
    auto created = app->create_window(main);
    EXPECT_TRUE(created) << created.error();
    if (created) window = static_cast<corvane::testing::FakeWindow*>(*created);
  }
  void page_gone(platform::PageGone why, PageRecovery& recovery) { handle_page_gone(*app, *window, why, recovery); }
};

}  // namespace

TEST(PageRecovery, TheMainWindowIsLoadedAgainWithTheGuardReset) {
  RecoveryApp program;
  ASSERT_NE(program.window, nullptr);
  FakeClock& time = *program.time;
  auto& unsaved = program.unsaved;
  platform::WebView& view = program.window->web_view();

  PageRecovery recovery;
  view.load("corvane://localhost/index.html#/jobs/42");
  unsaved->set_unsaved(true);
  (void)unsaved->on_close_requested(time.t);
  program.page_gone(platform::PageGone::crashed, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html?restarted#/jobs/42");
  EXPECT_FALSE(unsaved->unsaved());
  EXPECT_FALSE(unsaved->held());

  time.t += 10s;
  program.page_gone(platform::PageGone::memory_limit, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html?restarted");

  time.t += 10s;
  view.load("corvane://localhost/index.html");
  unsaved->set_unsaved(true);
  program.page_gone(platform::PageGone::crashed, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html");  // not loaded again
  EXPECT_FALSE(unsaved->unsaved());

  // A page that died before it showed an address of ours comes back at the start.
  time.t += 120s;
  view.load("about:blank");
  program.page_gone(platform::PageGone::ended, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html?restarted");
}

TEST(PageRecovery, GivenUpTheWindowSaysSoWithTheWayBackAndTheWayOut) {
  RecoveryApp program;
  ASSERT_NE(program.window, nullptr);
  PageRecovery recovery;
  auto die_three_times = [&] {
    for (int i = 0; i < 3; ++i) {
      program.time->t += 1s;
      program.page_gone(platform::PageGone::crashed, recovery);
    }
  };
  die_three_times();
  auto& notice = program.window->notice;
  ASSERT_TRUE(notice);
  ASSERT_EQ(notice->actions.size(), 2u);
  // Restart: the start page, and the next death counts as a first one again. Run from a copy,
  // as a window does: the action hides the notice that holds it.
  platform::WebView& view = program.window->web_view();
  view.load("about:blank");
  auto restart = notice->actions[0].run;
  restart();
  EXPECT_FALSE(notice);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html");
  program.time->t += 1s;
  program.page_gone(platform::PageGone::crashed, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html?restarted");
  EXPECT_FALSE(notice);
  // Quit: the window goes and the program ends well.
  die_three_times();
  ASSERT_TRUE(notice);
  auto quit = notice->actions[1].run;
  quit();
  auto& loop = static_cast<corvane::testing::FakeEventLoop&>(*program.platform->event_loop);
  EXPECT_TRUE(program.window->destroyed);
  EXPECT_TRUE(loop.exited);
  EXPECT_EQ(loop.exit_code, 0);
}
