// The close guard with the web application's own guard on the other side: the program's
// start-up shows a screen of the web application that has unsaved input (the guard page, built
// from the web sources). Closing the window is held while the screen reports the input, and
// goes through once the user agreed in the screen's discard dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "page_app.hpp"
#include "unsaved/unsaved.hpp"
#include "app_polling.hpp"

#ifdef CORVANE_GUARD_PAGE
namespace corvane::testing {
extern const framework::EmbeddedAssetTable guard_page_assets;
}
#endif

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Clicks the button of the kit's message dialog that carries `label`.
std::string click_dialog_button(const std::string& label) {
  return "[...document.querySelectorAll('ix-modal ix-button')].find((b) => b.innerText.trim() === '" + label +
         "')?.click();";
}

struct Outcome {
  bool open_while_held = false;
  bool flag_while_held = false;
  bool answered = false;
  int code = -1;
  bool open_after = false;
  bool flag_after = false;
};

#ifdef CORVANE_GUARD_PAGE
// Runs the program's start-up over the guard page, asks to close the window once the screen
// reports its input, and answers the screen's dialog with `answer`. A window still open 1.5 s
// after the answer ends the loop with exit code 7; nothing happening for 30 s, with 99.
Outcome close_and_answer(const std::string& answer) {
  corvane::testing::PageApp page("guard", corvane::testing::guard_page_assets);
  if (!page.app()) return {};
  framework::App& app = *page.app();
  Unsaved& unsaved = *app.state<Unsaved>();

  Outcome outcome;
  bool requested = false;
  const auto started = std::chrono::steady_clock::now();
  auto requested_at = started;
  auto answered_at = started;
  auto live = std::make_shared<bool>(true);
  corvane::testing::poll(app, live, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - started > 30s) {
      app.event_loop().exit(99);
      return true;
    }
    if (outcome.answered) {
      if (now - answered_at < 1500ms) return false;
      app.event_loop().exit(7);
      return true;
    }
    if (!requested) {
      // The screen reports its input only once it listens for held closes.
      if (!unsaved.unsaved()) return false;
      app.window("main")->request_close();  // as the system's close button does
      requested = true;
      requested_at = std::chrono::steady_clock::now();
      return false;
    }
    // Give the page time to answer the hold and show its dialog.
    if (now - requested_at < 1500ms) return false;
    outcome.open_while_held = app.window("main") != nullptr;
    outcome.flag_while_held = unsaved.unsaved();
    if (!outcome.open_while_held) return true;
    app.window("main")->web_view().evaluate(click_dialog_button(answer));
    outcome.answered = true;
    answered_at = now;
    return false;
  });

  auto code = app.run();
  *live = false;
  EXPECT_TRUE(code.ok()) << code.error();
  outcome.code = code.ok() ? *code : -1;
  outcome.open_after = app.window("main") != nullptr;
  outcome.flag_after = unsaved.unsaved();
  return outcome;
}
#endif

}  // namespace

TEST(UnsavedPage, CloseIsHeldWhileTheScreenHasInputAndGoesThroughAfterTheUserAgreed) {
#ifndef CORVANE_GUARD_PAGE
  GTEST_SKIP() << "the guard page was not built (the web half's packages are missing)";
#else
  const Outcome outcome = close_and_answer("Discard");
  EXPECT_TRUE(outcome.open_while_held) << "the close was not held";
  EXPECT_TRUE(outcome.flag_while_held);
  EXPECT_TRUE(outcome.answered);
  // The last window closed after the user agreed, which ends the loop with exit code 0.
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(outcome.open_after);
  EXPECT_FALSE(outcome.flag_after);
#endif
}

TEST(UnsavedPage, KeepingTheInputKeepsTheWindowAndTheFlag) {
#ifndef CORVANE_GUARD_PAGE
  GTEST_SKIP() << "the guard page was not built (the web half's packages are missing)";
#else
  const Outcome outcome = close_and_answer("Keep editing");
  EXPECT_TRUE(outcome.open_while_held);
  EXPECT_TRUE(outcome.answered);
  EXPECT_EQ(outcome.code, 7);
  EXPECT_TRUE(outcome.open_after);
  EXPECT_TRUE(outcome.flag_after);
#endif
}
