// The model viewer in the real window: the program's start-up shows the model page (built from
// the web sources with the application's own settings), whose STEP worker reads a box under the
// host's policy and whose WebGL view draws it through Mesa's software renderer. The page reads
// the drawn pixels back and reports through its title.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "page_app.hpp"
#include "platform/gtk/web_process_engine.hpp"

#ifdef CORVANE_MODEL_PAGE
namespace corvane::testing {
extern const framework::EmbeddedAssetTable model_page_assets;
}
#endif

using namespace corvane;
using namespace std::chrono_literals;

namespace {

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The environments ("NAME=value" entries) of this process's web processes.
std::vector<std::vector<std::string>> web_process_environments() {
  std::vector<std::vector<std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_all(entry.path() / "stat");
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos || stat.find("(WebKitWebProces") == std::string::npos) continue;
    int parent = 0;
    if (std::sscanf(stat.c_str() + name_end + 1, " %*c %d", &parent) != 1 || parent != getpid()) continue;
    std::vector<std::string> environment;
    const std::string block = read_all(entry.path() / "environ");
    for (std::size_t at = 0; at < block.size();) {
      const auto end = block.find('\0', at);
      environment.push_back(block.substr(at, end - at));
      at = end == std::string::npos ? block.size() : end + 1;
    }
    found.push_back(std::move(environment));
  }
  return found;
}

#ifdef CORVANE_MODEL_PAGE
// Runs the program's start-up over the model page; `begin` may steer the page once it shows,
// and the run ends when the title starts with one of `finals` (or after `limit`). Answers the
// last title.
std::string run_model_page(const std::function<void(platform::WebView&)>& begin, std::initializer_list<std::string> finals,
                           std::chrono::seconds limit) {
  corvane::testing::PageApp page("model", corvane::testing::model_page_assets);
  if (!page.app()) return "";
  framework::App& app = *page.app();

  std::string title;
  bool begun = false;
  const auto started = std::chrono::steady_clock::now();
  auto check = std::make_shared<std::function<void()>>();
  *check = [&, check]() {
    platform::Window* window = app.window("main");
    if (window) title = window->title();
    if (window && !begun && !starts_with(title, "loading") && !title.empty()) {
      begun = true;
      begin(window->web_view());
    }
    for (const auto& final : finals) {
      if (begun && starts_with(title, final)) return app.event_loop().exit(0);
    }
    if (std::chrono::steady_clock::now() - started > limit) return app.event_loop().exit(99);
    app.event_loop().post_after(100ms, *check);
  };
  app.event_loop().post_after(100ms, *check);
  auto code = app.run();
  EXPECT_TRUE(code.ok()) << code.error();
  return title;
}
#endif

}  // namespace

TEST(ModelPage, AStepModelIsReadUnderThePolicyAndDrawnWithWebGl) {
#ifndef CORVANE_MODEL_PAGE
  GTEST_SKIP() << "the model page was not built (the web half's packages are missing)";
#else
  std::vector<std::vector<std::string>> environments;
  const std::string title = run_model_page([&](platform::WebView&) { environments = web_process_environments(); }, {"model "}, 90s);
  ASSERT_TRUE(starts_with(title, "model drawn")) << title;
  // The web process that read it was started with the host's engine settings (or the user's own).
  ASSERT_EQ(environments.size(), 1u);
  for (const auto& setting : platform::gtk::web_process_engine_settings()) {
    const char* value = std::getenv(setting.name);
    ASSERT_NE(value, nullptr) << setting.name;
    const std::string wanted = std::string(setting.name) + "=" + value;
    EXPECT_NE(std::find(environments[0].begin(), environments[0].end(), wanted), environments[0].end()) << wanted;
  }
  // "model drawn <covered>% covered <lit>% model colour": the box fills part of the view, and
  // most of what it fills is its lit, bluish grey colour.
  int covered = 0;
  int lit = 0;
  ASSERT_EQ(std::sscanf(title.c_str(), "model drawn %d%% covered %d%% model colour", &covered, &lit), 2) << title;
  EXPECT_GT(covered, 5) << title;
  EXPECT_LT(covered, 90) << title;
  EXPECT_GT(lit, covered / 2) << title;
#endif
}

// The viewer's time to show a model of about 1.6 MB, and the longest it held the page; a measure,
// not a test: run it with --gtest_also_run_disabled_tests (web/tests/bench/stepModelShown.ts does).
TEST(ModelPage, DISABLED_StepModelShown) {
#ifndef CORVANE_MODEL_PAGE
  GTEST_SKIP() << "the model page was not built (the web half's packages are missing)";
#else
  const std::string title = run_model_page(
      [](platform::WebView& view) {
        const std::string uri = view.uri();
        view.load(uri.substr(0, uri.find('#')) + "#bench");
        view.reload();
      },
      {"bench", "model failed"}, 300s);
  std::cout << "step-model-shown " << title << std::endl;
  EXPECT_TRUE(starts_with(title, "bench")) << title;
#endif
}
