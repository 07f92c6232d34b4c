// Writing files within the scope while another process changes the folders under it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "framework/fs_plugin.hpp"

using namespace corvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct FileWriting : ::testing::Test {
  fs::path root, downloads, outside;
  FileScope scope;
  FsPlugin files{scope};

  void SetUp() override {
    char tmpl[] = "/tmp/corvane-writing-XXXXXX";
    root = fs::canonical(mkdtemp(tmpl));
    downloads = root / "Downloads";
    outside = root / "outside";
    fs::create_directories(downloads);
    fs::create_directories(outside);
    scope.allow({downloads.string(), ScopeKind::tree});
  }
  void TearDown() override { fs::remove_all(root); }
};

}  // namespace

// Another process swaps a folder in Downloads for a link to a folder outside, over and over,
// while the page writes into that folder: no write may land outside.
TEST_F(FileWriting, AFolderSwappedForALinkNeverLeadsOutside) {
  const fs::path folder = downloads / "jobs", spare = downloads / "spare";
  fs::create_directories(folder);
  fs::create_symlink(outside, spare);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
  });
  int written = 0;
  const auto until = std::chrono::steady_clock::now() + 1s;
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i)
    written += files.write_file((folder / ("part-" + std::to_string(i))).string(), Bytes{'x'}, true).ok();
  stop = true;
  swapper.join();
  EXPECT_TRUE(fs::is_empty(outside)) << std::distance(fs::directory_iterator(outside), {}) << " files outside";
  EXPECT_GT(written, 0);  // the folder was a folder part of the time
}
