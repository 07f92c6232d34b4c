// The real program as a user meets it, watched from outside through the X server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "sandbox.hpp"
#include "x11_probe.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::testing::Sandbox;
using corvane::testing::start;
using corvane::testing::wait_exit;
using corvane::testing::X11Probe;

namespace {

bool has_entries(const fs::path& folder) { return fs::exists(folder) && !fs::is_empty(folder); }

// Starts `program`, waits for its window to show `title`, closes the window the way a window
// manager would, and answers the exit code (nothing when something went wrong).
std::optional<int> start_and_close(X11Probe& x, const fs::path& program, const Sandbox& sandbox,
                                   const std::string& title) {
  const pid_t pid = start(program, sandbox.env());
  if (pid <= 0) return std::nullopt;
  auto window = x.wait_for_title(pid, title, 60s);
  if (!window) {
    ADD_FAILURE() << "no window titled \"" << title << "\"";
    wait_exit(pid, 0s);
    return std::nullopt;
  }
  // Local storage is written behind the page's back; give it a moment before quitting.
  std::this_thread::sleep_for(1500ms);
  x.ask_to_close(window->id);
  return wait_exit(pid, 30s);
}

}  // namespace

TEST(MainWindow, FramelessCentredWithMinimumSize) {
  X11Probe x;
  ASSERT_TRUE(x.ok()) << "needs a display";
  Sandbox sandbox;
  const pid_t pid = start(CORVANE_BINARY, sandbox.env());
  ASSERT_GT(pid, 0);
  auto window = x.wait_for_title(pid, "VORN Corvane", 60s);
  ASSERT_TRUE(window) << "no window titled \"VORN Corvane\"";

  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 840);
  EXPECT_EQ(window->x, (x.screen_width() - 1280) / 2);
  EXPECT_EQ(window->y, (x.screen_height() - 840) / 2);
  // A window manager keeps the window at least this large and draws no frame around it.
  EXPECT_EQ(window->min_size, std::pair(960, 640));
  EXPECT_EQ(window->decorated, false);

  x.ask_to_close(window->id);
  EXPECT_EQ(wait_exit(pid, 30s), 0);  // closing the only window ends the program
}

TEST(MainWindow, PortableLocalStorageStaysBesideTheExecutable) {
  X11Probe x;
  ASSERT_TRUE(x.ok()) << "needs a display";
  Sandbox sandbox;
  // Two portable copies of the program, each in a folder of its own.
  std::vector<fs::path> copies;
  for (const char* name : {"first", "second"}) {
    const fs::path dir = sandbox.root() / name;
    fs::create_directories(dir);
    fs::copy_file(CORVANE_TEST_HOST, dir / "corvane");
    std::ofstream(dir / "portable.txt").flush();
    copies.push_back(dir / "corvane");
  }

  EXPECT_EQ(start_and_close(x, copies[0], sandbox, "starts 1"), 0);
  EXPECT_EQ(start_and_close(x, copies[0], sandbox, "starts 2"), 0);  // survived the restart
  EXPECT_EQ(start_and_close(x, copies[1], sandbox, "starts 1"), 0);  // the other copy has its own

  EXPECT_TRUE(has_entries(sandbox.root() / "first" / "data" / "webview"));
  EXPECT_TRUE(has_entries(sandbox.root() / "second" / "data" / "webview"));
  EXPECT_FALSE(has_entries(sandbox.data_home())) << "wrote under the XDG data folder";
}

TEST(MainWindow, InstalledWebViewDataLivesInTheXdgDataFolder) {
  X11Probe x;
  ASSERT_TRUE(x.ok()) << "needs a display";
  Sandbox sandbox;
  const fs::path dir = sandbox.root() / "app";
  fs::create_directories(dir);
  fs::copy_file(CORVANE_TEST_HOST, dir / "corvane");

  EXPECT_EQ(start_and_close(x, dir / "corvane", sandbox, "starts 1"), 0);
  EXPECT_EQ(start_and_close(x, dir / "corvane", sandbox, "starts 2"), 0);
  EXPECT_TRUE(has_entries(sandbox.data_home() / "com.vorn.corvane"));
  EXPECT_FALSE(fs::exists(dir / "data"));
}
