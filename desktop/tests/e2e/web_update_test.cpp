// The web-update road in the real window: a bundle signed with a key made here is installed
// through the bridge, applied and served; a start that never confirmed is rolled back at the next.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/fixtures/bundle_fixture.hpp"
#include "web_update/store_records.hpp"
#include "x11_probe.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::testing::read_file;
using corvane::testing::start;
using corvane::testing::wait_exit;
using corvane::testing::write_file;
using corvane::testing::X11Probe;

namespace {

struct HostRun {
  std::optional<int> exit_code;
  std::string stderr_text;
};

// Starts the host, waits for `title`, closes the window and collects what the run wrote.
HostRun run_until_title(X11Probe& x, const std::map<std::string, std::string>& env, const fs::path& scratch,
                    const std::string& title) {
  const fs::path err = scratch / "stderr.txt";
  const pid_t pid = start(CORVANE_BUNDLE_HOST, env, err);
  if (pid <= 0) return {};
  auto window = x.wait_for_title(pid, title, 60s);
  if (!window) {
    ADD_FAILURE() << "no window titled \"" << title << "\"";
    wait_exit(pid, 0s);
    return {std::nullopt, read_file(err)};
  }
  x.ask_to_close(window->id);
  HostRun run{wait_exit(pid, 30s), read_file(err)};
  return run;
}

}  // namespace

// A home of its own, a key pair made by the minisign tool, and a signed bundle 0.14.0 whose
// script is `app_js`, where the host's page finds it.
class WebUpdateRoad : public ::testing::Test {
 protected:
  void prepare(const std::string& app_js) {
    ASSERT_TRUE(x.ok()) << "needs a display";
    const corvane::testing::MinisignTool tool(scratch.path() / "keys");
    const auto bundle = corvane::testing::make_zip(
        {{"index.html",
          "<!doctype html><html><head><title>bundle loading</title></head>"
          "<body><script src=\"/assets/app.js\"></script></body></html>\n"},
         {"assets/app.js", app_js, true}});
    const fs::path fixtures = scratch.path() / "fixtures";
    write_file(fixtures / "bundle.zip", std::string(bundle.begin(), bundle.end()));
    write_file(fixtures / "bundle.sig",
               tool.signature_header(bundle, "timestamp:1766100000\tfile:bundle.zip\tversion:0.14.0"));
    const fs::path data_home = scratch.path() / "xdg-data";
    fs::create_directories(scratch.path() / "home");
    env = {
        {"HOME", (scratch.path() / "home").string()},
        {"XDG_DATA_HOME", data_home.string()},
        {"XDG_CACHE_HOME", (scratch.path() / "xdg-cache").string()},
        {"XDG_CONFIG_HOME", (scratch.path() / "xdg-config").string()},
        {"CORVANE_TEST_FIXTURES", fixtures.string()},
        {"CORVANE_TEST_PUBKEY", tool.pubkey_setting()},
    };
    store = data_home / "com.vorn.corvane" / "web-updates";
  }
  HostRun run_until(const std::string& title) { return run_until_title(x, env, scratch.path(), title); }
  std::optional<corvane::StateFile> state() const {
    return corvane::StateFile::parse(read_file(store / "state.json"));
  }

  X11Probe x;
  corvane::testing::ScratchDir scratch;
  std::map<std::string, std::string> env;
  fs::path store;
};

TEST_F(WebUpdateRoad, InstalledAppliedServedThenRolledBackWithoutConfirm) {
  prepare("document.title = 'bundle 0.14.0 ' + (window.__CORVANE__ ? 'bridged' : 'alone');\n");
  if (HasFatalFailure()) return;

  // First run: the embedded page installs and applies; after its reload the bundle is served.
  HostRun first = run_until("bundle 0.14.0 bridged");
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.stderr_text.find("rolling back"), std::string::npos) << first.stderr_text;
  auto after_first = state();
  ASSERT_TRUE(after_first);
  EXPECT_EQ(after_first->active, "0.14.0");
  EXPECT_FALSE(after_first->confirmed);
  EXPECT_EQ(after_first->launches, 1u);
  EXPECT_TRUE(fs::is_regular_file(store / "0.14.0" / ".corvane-bundle.json"));

  // The bundle never confirmed: the next start rolls it back and serves the embedded page,
  // whose install of the same version is now refused.
  HostRun second = run_until("embedded: 0.14.0 failed to start before");
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_NE(second.stderr_text.find("web update 0.14.0 did not start; rolling back\n"), std::string::npos)
      << second.stderr_text;
  auto after_second = state();
  ASSERT_TRUE(after_second);
  EXPECT_EQ(after_second->active, std::nullopt);
  EXPECT_EQ(after_second->bad, std::vector<std::string>{"0.14.0"});
  EXPECT_FALSE(fs::exists(store / "0.14.0"));
}

TEST_F(WebUpdateRoad, AConfirmedBundleIsServedAgainAtTheNextStart) {
  prepare(
      "window.__CORVANE__.invoke('web_update_confirm')"
      ".then(() => window.__CORVANE__.invoke('web_update_status'))"
      ".then((s) => { document.title = 'bundle ' + s.webVersion + ' confirmed'; })"
      ".catch((e) => { document.title = 'bundle failed: ' + e; });\n");
  if (HasFatalFailure()) return;

  EXPECT_EQ(run_until("bundle 0.14.0 confirmed").exit_code, 0);
  auto confirmed = state();
  ASSERT_TRUE(confirmed);
  EXPECT_TRUE(confirmed->confirmed);
  EXPECT_EQ(confirmed->launches, 0u);

  // Served from the start this time: the embedded page, which would install, never runs.
  HostRun again = run_until("bundle 0.14.0 confirmed");
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.stderr_text.find("rolling back"), std::string::npos) << again.stderr_text;
  auto after = state();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->active, "0.14.0");
  EXPECT_TRUE(after->bad.empty());
}
