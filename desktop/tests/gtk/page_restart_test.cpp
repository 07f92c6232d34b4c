// The program's window over the embedded web application, whose web process is ended from
// outside as a crash or a memory-limit kill would end it: the page comes back where it was with
// the notice and the close guard reset; ended again within a minute it comes back at its start
// page; a third time it is not started again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_polling.hpp"
#include "page_app.hpp"
#include "platform/gtk/gtk_internal.hpp"
#include "unsaved/unsaved.hpp"

using namespace corvane;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Reports through the title what the page shows once its first screen is up: the notices of
// the kit's toasts and the address's query and route.
constexpr const char* kProbe =
    "if (document.getElementById('auth-to-sign-in') || document.getElementById('auth-to-sign-up')) {"
    "  document.title = 'probe:' + JSON.stringify({"
    "    notices: [...document.querySelectorAll('ix-toast')].map((t) => t.textContent.trim()),"
    "    search: location.search, hash: location.hash }); }";

const std::string kNotice = "窗口意外停止，已重新启动；其中未保存的更改已丢失。";

}  // namespace

TEST(PageRestart, AnEndedWebProcessBringsThePageBackWithTheNotice) {
  corvane::testing::PageApp program("restart");
  ASSERT_NE(program.app(), nullptr);
  framework::App& app = *program.app();
  Unsaved& unsaved = *app.state<Unsaved>();

  // What the page reported: shown first, then after each of the first two ends.
  std::vector<json> seen;
  bool guard_after_third = true;
  std::string title_at_end;
  const auto started = std::chrono::steady_clock::now();
  auto ended_at = started;
  auto live = std::make_shared<bool>(true);
  corvane::testing::poll(app, live, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - started > 90s) {
      app.event_loop().exit(99);
      return true;
    }
    platform::Window* window = app.window("main");
    if (!window) return false;
    if (seen.size() == 3) {
      // Ended a third time within the minute: nothing is loaded, so nothing answers the probe.
      if (now - ended_at < 3s) {
        window->web_view().evaluate("document.title = 'probe:alive';");
        return false;
      }
      guard_after_third = unsaved.unsaved();
      app.event_loop().exit(window->title() == title_at_end ? 0 : 3);
      return true;
    }
    const std::string title = window->title();
    json report = title.starts_with("probe:{") && title != title_at_end ? json::parse(title.substr(6), nullptr, false) : json();
    if (!report.is_object()) {
      window->web_view().evaluate(kProbe);
      return false;
    }
    if (seen.empty() && report["hash"] != "#/jobs/probe") {
      // A route of its own first, which the first restart must keep.
      window->web_view().evaluate("location.hash = '#/jobs/probe'; document.title = 'moving';");
      return false;
    }
    if (!seen.empty() && report["notices"].empty()) {
      window->web_view().evaluate(kProbe);
      return false;
    }
    seen.push_back(report);
    title_at_end = title;
    // Unsaved input reported: the page that dies takes it along, also when it is not restarted.
    unsaved.set_unsaved(true);
    webkit_web_view_terminate_web_process(static_cast<platform::gtk::GtkAppWindow*>(window)->native_view());
    ended_at = now;
    return false;
  });

  auto code = app.run();
  *live = false;
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0) << "the page answered after its third end, or never came back";
  ASSERT_EQ(seen.size(), 3u);
  SCOPED_TRACE(json(seen).dump());
  EXPECT_EQ(seen[0]["notices"], json::array());
  // Back where it was, with the notice, the mark gone from the address.
  EXPECT_EQ(seen[1]["notices"], json::array({kNotice}));
  EXPECT_EQ(seen[1]["hash"], "#/jobs/probe");
  EXPECT_EQ(seen[1]["search"], "");
  // Ended again within the minute: back at the start page, with the notice.
  EXPECT_EQ(seen[2]["notices"], json::array({kNotice}));
  EXPECT_NE(seen[2]["hash"], "#/jobs/probe");
  EXPECT_EQ(seen[2]["search"], "");
  // The close guard forgot the input of the page that died, though nothing was loaded after.
  EXPECT_FALSE(guard_after_third);
}
