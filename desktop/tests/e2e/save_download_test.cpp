// The web half's saving of files, run in the real host: the page (web/tests/desktop-save) saves
// into the Downloads folder through the bridge, the host's file access and its file scope.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "sandbox.hpp"
#include "x11_probe.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::testing::Sandbox;
using corvane::testing::start;
using corvane::testing::wait_exit;
using corvane::testing::X11Probe;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(SaveDownload, SavesIntoTheDownloadsFolderUnderFreeNames) {
#ifndef CORVANE_SAVE_HOST
  GTEST_SKIP() << "the web half is not installed, so its saving page was not built";
#else
  X11Probe x;
  ASSERT_TRUE(x.ok()) << "needs a display";
  Sandbox sandbox;
  const fs::path downloads = sandbox.home() / "Downloads";
  fs::create_directories(downloads);
  std::ofstream(downloads / "report.pdf") << "old";

  const pid_t pid = start(CORVANE_SAVE_HOST, sandbox.env());
  ASSERT_GT(pid, 0);
  auto window = x.wait_for_title(pid, "saved", 60s);
  if (!window) {
    auto seen = x.window_of(pid);
    ADD_FAILURE() << "the page did not save; its title is \"" << (seen ? seen->title : "(no window)") << "\"";
    wait_exit(pid, 0s);
    return;
  }
  x.ask_to_close(window->id);
  EXPECT_EQ(wait_exit(pid, 30s), 0);

  // The file that was there is left alone; each save takes the next free name.
  EXPECT_EQ(read_file(downloads / "report.pdf"), "old");
  EXPECT_EQ(read_file(downloads / "report (2).pdf"), "first");
  EXPECT_EQ(read_file(downloads / "report (3).pdf"), "second");
  const std::string large = read_file(downloads / "a_model.step");
  EXPECT_EQ(large.size(), 8u * 1024 * 1024 + 1024);
  EXPECT_EQ(large.find_first_not_of('\x07'), std::string::npos);

  const auto saved = nlohmann::json::parse(read_file(downloads / "saved.json"), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.value("first", ""), (downloads / "report (2).pdf").string());
  EXPECT_EQ(saved.value("second", ""), (downloads / "report (3).pdf").string());
  EXPECT_EQ(saved.value("large", ""), (downloads / "a_model.step").string());
#endif
}
