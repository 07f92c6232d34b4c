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

TEST(PageRecovery, TheMainWindowIsLoadedAgainWithTheGuardReset) {
  auto platform = corvane::testing::make_fake_platform();
  auto clock = std::make_unique<FakeClock>();
  FakeClock& time = *clock;
  platform->clock = std::move(clock);
  config::Context context;
  platform::WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  context.config.windows = {main};
  framework::AppBuilder builder(std::move(context), *platform);
  auto unsaved = std::make_shared<Unsaved>();
  builder.manage(unsaved, "Unsaved");
  auto app = builder.build();
  ASSERT_TRUE(app) << app.error();
  auto window = (*app)->create_window(main);
  ASSERT_TRUE(window) << window.error();
  platform::WebView& view = (*window)->web_view();

  PageRecovery recovery;
  view.load("corvane://localhost/index.html#/jobs/42");
  unsaved->set_unsaved(true);
  (void)unsaved->on_close_requested(time.t);
  handle_page_gone(**app, **window, platform::PageGone::crashed, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html?restarted#/jobs/42");
  EXPECT_FALSE(unsaved->unsaved());
  EXPECT_FALSE(unsaved->held());

  time.t += 10s;
  handle_page_gone(**app, **window, platform::PageGone::memory_limit, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html?restarted");

  time.t += 10s;
  view.load("corvane://localhost/index.html");
  unsaved->set_unsaved(true);
  handle_page_gone(**app, **window, platform::PageGone::crashed, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html");  // not loaded again
  EXPECT_FALSE(unsaved->unsaved());

  // A page that died before it showed an address of ours comes back at the start.
  time.t += 120s;
  view.load("about:blank");
  handle_page_gone(**app, **window, platform::PageGone::ended, recovery);
  EXPECT_EQ(view.uri(), "corvane://localhost/index.html?restarted");
}
