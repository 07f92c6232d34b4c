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
#include "framework/unique_fd.hpp"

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

// A FIFO (or any file but a regular one) in Downloads must not hold the thread that writes:
// writing to it is refused at once, whether or not something reads from it.
TEST_F(FileWriting, OnlyRegularFilesAreWritten) {
  const fs::path fifo = downloads / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Should a write wait for a reader, one comes after 3 s: the test then fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread rescue([&] {
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(10ms);
    if (!done) UniqueFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)).release();
  });
  const std::string refused = "not a regular file: " + fifo.string();
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "with a reader" : "without a reader");
    UniqueFd reading(reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1);
    auto whole = files.write_file(fifo.string(), Bytes{'x'}, false);
    EXPECT_FALSE(whole.ok());
    if (!whole.ok()) EXPECT_EQ(whole.error(), refused);
    auto opened = files.open(fifo.string(), false);
    EXPECT_FALSE(opened.ok());
    if (!opened.ok()) EXPECT_EQ(opened.error(), refused);
  }
  done = true;
  rescue.join();
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}
