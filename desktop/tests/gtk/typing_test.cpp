// Fast typing into the web application's sign-up form, in the program's own window over the
// program's start-up: key events come through the X server (XTest) 20 ms apart, as a quick
// typist's, and Tab moves from field to field. Every character reaches the field it was typed
// into, in order: none is lost (as when an input is re-set from state older than its own
// events), none lands in another field.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_polling.hpp"
#include "page_app.hpp"
#include "own_x11_window.hpp"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

constexpr auto kKeyPause = 20ms;

// The fields of the sign-up form in their order, with what is typed into each.
const std::vector<std::pair<std::string, std::string>> kTyped = {
    {"auth-invite-code", "ABCDE12345"},
    {"auth-display-name", "Ada Lovelace"},
    {"auth-email", "ada.lovelace@example.test"},
    {"auth-password", "s3cret-Pass_99"},
};

std::string field_ids() {
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& [id, text] : kTyped) ids.push_back(id);
  return ids.dump();
}

// The page answers through its title, which the window's title follows: what each field holds,
// as the kit holds it and as its input shows it.
std::string report_fields() {
  return "document.title = 'fields:' + JSON.stringify(" + field_ids() +
         ".map((id) => { const field = document.getElementById(id); "
         "return [field.value ?? null, field.shadowRoot.querySelector('input').value]; }));";
}

std::string expected_fields() {
  nlohmann::json fields = nlohmann::json::array();
  for (const auto& [id, text] : kTyped) fields.push_back({text, text});
  return "fields:" + fields.dump();
}

}  // namespace

TEST(TypingIntoForms, EveryKeyOfFastTypingReachesTheFieldItWasTypedInto) {
  corvane::testing::OwnX11Window x11;
  ASSERT_TRUE(x11.ok()) << "no X display with the XTest extension";
  corvane::testing::PageApp program("typing");
  ASSERT_NE(program.app(), nullptr);
  framework::App& app = *program.app();

  enum class Phase { SignIn, SignUp, Focus, Typing, Reading } phase = Phase::SignIn;
  std::atomic<bool> typed = false;
  std::thread typist;
  std::string report;
  const auto started = std::chrono::steady_clock::now();
  auto changed_at = started;
  auto live = std::make_shared<bool>(true);
  corvane::testing::poll(app, live, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - started > 90s) {
      app.event_loop().exit(99);
      return true;
    }
    platform::Window* window = app.window("main");
    if (!window) return false;
    platform::WebView& page = window->web_view();
    switch (phase) {
      case Phase::SignIn:
        page.evaluate(
            "if (document.getElementById('auth-to-sign-up')) { document.getElementById('auth-to-sign-up').click(); "
            "document.title = 'probe:sign-up'; }");
        if (window->title() == "probe:sign-up") phase = Phase::SignUp;
        return false;
      case Phase::SignUp:
        page.evaluate(
            "if (" + field_ids() + ".every((id) => document.getElementById(id)?.shadowRoot?.querySelector('input'))) "
            "document.title = 'probe:fields';");
        if (window->title() == "probe:fields") phase = Phase::Focus;
        return false;
      case Phase::Focus:
        page.evaluate("document.getElementById('" + kTyped.front().first + "').focusInput(); document.title = 'probe:focused';");
        if (window->title() != "probe:focused" || !x11.find()) return false;
        phase = Phase::Typing;
        typist = std::thread([&x11, &typed] {
          x11.focus();
          for (std::size_t i = 0; i < kTyped.size(); ++i) {
            if (i > 0) x11.tab(kKeyPause);
            x11.type(kTyped[i].second, kKeyPause);
          }
          typed = true;
        });
        return false;
      case Phase::Typing:
        if (!typed) return false;
        changed_at = now;
        phase = Phase::Reading;
        return false;
      case Phase::Reading:
        // Keys still queued land meanwhile; the fields are read until they hold what was typed
        // or have not changed for 5 s.
        page.evaluate(report_fields());
        if (window->title() != report) {
          report = window->title();
          changed_at = now;
        }
        if (report != expected_fields() && now - changed_at < 5s) return false;
        app.event_loop().exit(0);
        return true;
    }
    return true;
  });

  auto code = app.run();
  *live = false;
  if (typist.joinable()) typist.join();
  ASSERT_TRUE(code.ok()) << code.error();
  ASSERT_EQ(*code, 0) << "the sign-up form was not reached in time";
  EXPECT_EQ(report, expected_fields());
}
