// The program's window over the embedded web application, whose web process is ended from
// outside as a crash or a memory-limit kill would end it: the page comes back where it was with
// the notice and the close guard reset; ended again within a minute it comes back at its start
// page; a third time it is not started again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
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

namespace {

// Ends the page's web process three times, each once the page runs scripts again, so that the
// window gives up on it; then calls `after_notice` on every tick until it answers true.
void end_the_page_three_times(framework::App& app, std::shared_ptr<bool> live,
                              std::function<bool(platform::gtk::GtkAppWindow&)> after_notice) {
  auto deaths = std::make_shared<int>(0);
  corvane::testing::give_up_after(app, live, 90s);
  corvane::testing::poll(app, live, [&app, deaths, after_notice] {
    auto* window = static_cast<platform::gtk::GtkAppWindow*>(app.window("main"));
    if (!window) return false;
    if (*deaths == 3) return after_notice(*window);
    const std::string mark = "up:" + std::to_string(*deaths);
    if (window->title() != mark) {
      window->web_view().evaluate("document.title = '" + mark + "';");
      return false;
    }
    ++*deaths;
    webkit_web_view_terminate_web_process(window->native_view());
    return false;
  });
}

GtkWidget* find_button(GtkWidget* widget, const std::string& label) {
  if (GTK_IS_BUTTON(widget)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(widget));
    if (text && label == text) return widget;
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* at = children; at && !found; at = at->next) found = find_button(GTK_WIDGET(at->data), label);
  g_list_free(children);
  return found;
}

}  // namespace

TEST(PageRestart, GivenUpTheWindowSaysSoItselfAndRestartBringsThePageBack) {
  corvane::testing::PageApp program("restart-notice");
  ASSERT_NE(program.app(), nullptr);
  framework::App& app = *program.app();
  auto live = std::make_shared<bool>(true);
  bool notice_seen = false;
  bool focused = false;
  bool restarted = false;
  end_the_page_three_times(app, live, [&](platform::gtk::GtkAppWindow& window) {
    if (!restarted) {
      GtkWidget* notice = window.notice_widget();
      if (!notice) return false;
      notice_seen = true;
      GtkWidget* restart = find_button(notice, "Restart");
      if (!restart) {
        app.event_loop().exit(4);
        return true;
      }
      focused = gtk_widget_has_focus(restart);
      gtk_button_clicked(GTK_BUTTON(restart));
      restarted = true;
      return false;
    }
    // The page is back: its scripts run again, and the notice is gone.
    if (window.title() != "up:again") {
      window.web_view().evaluate("document.title = 'up:again';");
      return false;
    }
    app.event_loop().exit(window.notice_widget() == nullptr ? 0 : 5);
    return true;
  });
  auto code = app.run();
  *live = false;
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_TRUE(notice_seen);
  EXPECT_TRUE(focused) << "the keyboard reaches the notice's default button";
  EXPECT_EQ(*code, 0) << "4: no Restart button, 5: the notice stayed, 99: the page never came back";
}

TEST(PageRestart, GivenUpTheProgramEndsWellByQuitOrByTheWindowsClose) {
  struct Case {
    const char* name;
    bool by_button;
  };
  for (const Case c : {Case{"the notice's Quit", true}, Case{"the window manager's close", false}}) {
    SCOPED_TRACE(c.name);
    corvane::testing::PageApp program(std::string("restart-quit-") + (c.by_button ? "button" : "close"));
    ASSERT_NE(program.app(), nullptr);
    framework::App& app = *program.app();
    // Unsaved input that died with the page holds no close.
    app.state<Unsaved>()->set_unsaved(true);
    auto live = std::make_shared<bool>(true);
    bool asked = false;
    end_the_page_three_times(app, live, [&](platform::gtk::GtkAppWindow& window) {
      if (asked) return false;  // waiting for the loop to end
      if (!window.notice_widget()) return false;
      asked = true;
      if (c.by_button) {
        if (GtkWidget* quit = find_button(window.notice_widget(), "Quit")) gtk_button_clicked(GTK_BUTTON(quit));
      } else {
        // What the window manager sends for its close button or Alt+F4.
        GdkEvent* close = gdk_event_new(GDK_DELETE);
        close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window.native()))));
        gtk_main_do_event(close);
        gdk_event_free(close);
      }
      // Still running a while later: it did not end.
      app.event_loop().post_after(10s, [live, &app] {
        if (*live) app.event_loop().exit(6);
      });
      return true;
    });
    auto code = app.run();
    *live = false;
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_TRUE(asked);
    EXPECT_EQ(*code, 0) << "6: the program did not end";
  }
}
