// Writing files within the scope while another process changes the folders under it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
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

namespace {

// Files larger than `bytes` cannot be written while it lives: a write past it fails with EFBIG,
// as it would on a full disk.
struct FileSizeLimit {
  rlimit saved{};
  void (*handler)(int);
  explicit FileSizeLimit(rlim_t bytes) {
    handler = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, handler);
  }
};

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// A save that fails midway leaves nothing under the file's name, and a file it was to replace
// stays as it was; no temporary file is left in the folder either.
TEST_F(FileWriting, AWriteThatFailsMidwayLeavesNothingUnderTheName) {
  const fs::path kept = downloads / "kept.pdf";
  { std::ofstream(kept) << "the old offer"; }
  struct Case {
    const char* name;
    bool chunked;
    bool create_new;
  };
  for (const Case& c : {Case{"whole.zip", false, true}, Case{"chunked.zip", true, true},
                        Case{"kept.pdf", false, false}, Case{"kept.pdf", true, false}}) {
    SCOPED_TRACE(std::string(c.name) + (c.chunked ? " in chunks" : " at once"));
    const fs::path target = downloads / c.name;
    Result<Json> outcome = Json(nullptr);
    {
      FileSizeLimit limit(1500);
      if (!c.chunked) {
        outcome = files.write_file(target.string(), Bytes(4000, 'x'), c.create_new);
      } else {
        auto rid = files.open(target.string(), c.create_new);
        ASSERT_TRUE(rid.ok()) << rid.error();
        EXPECT_TRUE(files.write(*rid, Bytes(1000, 'x')).ok());
        EXPECT_FALSE(files.write(*rid, Bytes(1000, 'y')).ok());
        outcome = files.close(*rid);
      }
    }
    EXPECT_FALSE(outcome.ok());
    if (c.create_new) EXPECT_FALSE(fs::exists(target));
    else EXPECT_EQ(contents(target), "the old offer");
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(downloads)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"kept.pdf"});
}

// The file appears only at the close, whole; a name another program took meanwhile is not
// replaced, and the page hears "file exists" so that it tries the next name.
TEST_F(FileWriting, ChunksReachTheNameOnlyAtTheClose) {
  const fs::path target = downloads / "报价单.zip";
  auto rid = files.open(target.string(), true);
  ASSERT_TRUE(rid.ok()) << rid.error();
  EXPECT_TRUE(files.write(*rid, Bytes(1000, 'x')).ok());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(files.close(*rid).ok());
  EXPECT_EQ(fs::file_size(target), 1000u);

  const fs::path raced = downloads / "raced.zip";
  auto second = files.open(raced.string(), true);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_TRUE(files.write(*second, Bytes(10, 'x')).ok());
  { std::ofstream(raced) << "theirs"; }
  auto closed = files.close(*second);
  ASSERT_FALSE(closed.ok());
  EXPECT_NE(closed.error().find("file exists"), std::string::npos) << closed.error();
  EXPECT_EQ(contents(raced), "theirs");

  // Replacing keeps the replaced file's permissions.
  ::chmod(target.c_str(), 0600);
  EXPECT_TRUE(files.write_file(target.string(), Bytes{'n', 'e', 'w'}, false).ok());
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);

  // A name holds 255 bytes: "报价单" is 9 of them, so 28 of it and ".md" fit, 40 do not.
  std::string fits, too_long;
  for (int i = 0; i < 28; ++i) fits += "报价单";
  for (int i = 0; i < 40; ++i) too_long += "报价单";
  EXPECT_TRUE(files.write_file((downloads / (fits + ".md")).string(), Bytes{'#'}, true).ok());
  EXPECT_FALSE(files.write_file((downloads / (too_long + ".md")).string(), Bytes{'#'}, true).ok());
  EXPECT_TRUE(fs::exists(downloads / (fits + ".md")));
}
