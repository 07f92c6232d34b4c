/*
 * Tests the asset embedder from two sides: its helpers for hashing, page preparation and CSP
 * hashes are called directly, and the built tool is run as a separate process. The process tests
 * share a fixture that builds a small web folder, starts the tool through the shell and reads back
 * the generated source and the depfile. That output is searched as text and not compiled here.
 * Each process test begins from a freshly made folder, so no run sees the output of an earlier
 * test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "csp_source.hpp"
#include "framework/asset_hash.hpp"
#include "html_inline.hpp"
#include "perfect_hash.hpp"

namespace corvane::embedder {
namespace {

// Looks each key up the way the application would, by hash and displacement, and expects the slot
// to lead back to the key's own index. Sizes 5 and 6 lie on either side of the step from one
// displacement to two, and size 0 must build without a lookup.
TEST(PerfectHash, EveryKeyOfEverySizeLandsInItsOwnSlot) {
  for (std::size_t size : {0u, 1u, 2u, 5u, 6u, 353u, 1000u}) {
    std::vector<std::string> keys;
    // The keys have to differ: two equal keys hash alike and could not get a slot each.
    for (std::size_t i = 0; i < size; ++i) keys.push_back("/assets/chunk-" + std::to_string(i * 7919) + ".js");
    const SharedPerfectHash shared = build_shared_perfect_hash({keys});
    const PerfectHash& table = shared.tables.at(0);
    // One displacement per five keys, rounded up: 0 keys give 0, 1 and 5 give 1, 6 give 2, 353
    // give 71.
    EXPECT_EQ(table.disps.size(), (size + 4) / 5) << size;
    // Stops the test on a wrong size, because the slots found below index into order.
    ASSERT_EQ(table.order.size(), size);
    for (std::size_t i = 0; i < size; ++i) {
      const auto slot = framework::slot_of(framework::hash_key(shared.hash_key, keys[i]), table.disps, size);
      ASSERT_TRUE(slot) << keys[i];
      // order runs from slot to key index, and one slot holds one index, so passing for each i
      // also proves that no two keys share a slot.
      EXPECT_EQ(table.order[*slot], i) << keys[i];
    }
  }
}

TEST(PerfectHash, OneHashKeyServesSeveralTables) {
  const std::vector<std::string> assets{"/index.html", "/a.js", "/b.js", "/c.css", "/d.wasm", "/e.svg", "/f"};
  const std::vector<std::string> pages{"/index.html"};
  const SharedPerfectHash shared = build_shared_perfect_hash({assets, pages});
  ASSERT_EQ(shared.tables.size(), 2u);
  // Indexes count within each table's own list: /index.html is key 0 of pages whatever its place
  // in assets, and a table of one key has slot 0 alone.
  EXPECT_EQ(shared.tables[1].order, std::vector<std::size_t>{0});
  // The same keys give the same table, so an unchanged folder makes an unchanged source.
  EXPECT_EQ(build_shared_perfect_hash({assets, pages}).hash_key, shared.hash_key);
}

// Gives prepare_page small pages and checks both results: the page with a nonce attribute put into
// its style tags, and the bodies of the inline scripts in page order. Where expected_html equals
// html, the page must come through byte for byte.
TEST(PreparePage, MarksInlineStylesAndCollectsInlineScripts) {
  struct Case {
    const char* name;
    std::string html;
    std::string expected_html;
    std::vector<std::string> scripts;
  };
  // Spelled out instead of taken from a shared constant, so a changed placeholder fails here.
  const std::string p = "__CORVANE_STYLE_NONCE__";
  const Case cases[] = {
      {"style gets a placeholder", "<style>a{}</style>", "<style nonce=\"" + p + "\">a{}</style>", {}},
      {"style with attributes", "<STYLE media=\"x>y\">a{}</STYLE>",
       "<STYLE nonce=\"" + p + "\" media=\"x>y\">a{}</STYLE>", {}},
      {"a nonce of its own is kept", "<style nonce=\"n\">a{}</style>", "<style nonce=\"n\">a{}</style>", {}},
      {"external script is no inline script", "<script type=\"module\" src=\"/a.js\"></script>",
       "<script type=\"module\" src=\"/a.js\"></script>", {}},
      {"inline scripts in order", "<script>one()</script><p>x</p><Script type=module>two()</Script>",
       "<script>one()</script><p>x</p><Script type=module>two()</Script>", {"one()", "two()"}},
      {"empty inline script", "<script></script>", "<script></script>", {""}},
      {"markup inside a script is text", "<script>'<style>'</script>", "<script>'<style>'</script>",
       {"'<style>'"}},
      {"comments are skipped", "<!-- <script>x()</script><style> -->", "<!-- <script>x()</script><style> -->", {}},
      {"names that only begin alike", "<scripts></scripts><styles>", "<scripts></scripts><styles>", {}},
      {"unterminated tag is left alone", "<style media=\"x", "<style media=\"x", {}},
  };
  for (const Case& c : cases) {
    const PreparedPage page = prepare_page(c.html);
    EXPECT_EQ(page.html, c.expected_html) << c.name;
    EXPECT_EQ(page.inline_scripts, c.scripts) << c.name;
  }
}

// An HTML parser turns CRLF and lone CR into LF before a script's text is hashed for CSP. A hash
// over the raw file bytes would therefore not match in the browser for a page saved with other
// line ends.
TEST(CspSource, HashesTextWithEveryLineEndAsALineFeed) {
  // printf 'window.crlf = 1;\nwindow.crlf += 1;\n' | openssl dgst -sha256 -binary | base64
  const std::string expected = "'sha256-V4LgPDcRs8eX3cf4AMGfu2tzFNgAo/xcNofmr3SLF+A='";
  EXPECT_EQ(csp_sha256_source("window.crlf = 1;\nwindow.crlf += 1;\n"), expected);
  EXPECT_EQ(csp_sha256_source("window.crlf = 1;\r\nwindow.crlf += 1;\r\n"), expected);
  EXPECT_EQ(csp_sha256_source("window.crlf = 1;\rwindow.crlf += 1;\r"), expected);
  // An opening quote and "sha256-" make 8 characters, 32 digest bytes make 44 in base64, and the
  // closing quote makes 53.
  EXPECT_EQ(expected.size(), 53u);
}

namespace fs = std::filesystem;

// The embedder as the build runs it, on a folder of its own.
class AssetEmbedderRun : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side apart, and remove_all clears what an
  // aborted run with the same id left. web is made without a dist folder, so web/dist is a missing
  // input whose parent exists.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("corvane-embedder-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app/assets");
    fs::create_directories(root_ / "web");
    write("app/index.html", "<!doctype html><style>p{}</style>");
    write("app/assets/a.js", "a()");
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the tool starts.
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, so the tests check the result of run
  // before they search the text.
  std::string read(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Runs the tool on folders named relative to root_, in the order given, which is also their
  // order of preference. The single quotes keep paths with spaces whole in the shell.
  int run(const std::vector<std::string>& inputs) {
    std::string command = CORVANE_ASSET_EMBEDDER;
    for (const std::string& input : inputs) command += " --input '" + (root_ / input).string() + "'";
    command += " --output '" + (root_ / "out.cpp").string() + "' --depfile '" + (root_ / "out.d").string() +
               "' --name corvane::check::table >/dev/null 2>&1";
    // Zero means the tool ended with success; the tests compare with zero and don't take the
    // status apart.
    return std::system(command.c_str());
  }

  fs::path root_;
};

TEST_F(AssetEmbedderRun, TakesTheFirstFolderThereIsAndNamesAllItReadForTheBuild) {
  ASSERT_EQ(run({"web/dist", "app"}), 0);
  const std::string source = read("out.cpp");
  EXPECT_NE(source.find("\"/assets/a.js\""), std::string::npos);
  EXPECT_NE(source.find("corvane::framework::EmbeddedAssetTable table{"), std::string::npos);

  const std::string depfile = read("out.d");
  // The space after /app and /web makes the folder itself match as a whole entry, not as the start
  // of a longer path. /web is there because web/dist was missing: creating it later changes its
  // parent, which lets the build notice that a preferred folder has appeared.
  for (const char* input : {"/app/index.html", "/app/assets/a.js", "/app/assets", "/app ", "/web "})
    EXPECT_NE(depfile.find(root_.string() + input), std::string::npos) << input << " in " << depfile;
}

TEST_F(AssetEmbedderRun, LeavesHiddenFilesAndFoldersOut) {
  // The web build keeps the digest of its inputs in a hidden file beside the application.
  write("app/.corvane-build-inputs", "digest");
  // x.js has an ordinary name, so it is the hidden folder above it that must keep it out.
  fs::create_directories(root_ / "app/.cache");
  write("app/.cache/x.js", "x()");
  ASSERT_EQ(run({"app"}), 0);
  const std::string source = read("out.cpp");
  EXPECT_NE(source.find("\"/assets/a.js\""), std::string::npos);
  EXPECT_EQ(source.find(".corvane-build-inputs"), std::string::npos);
  EXPECT_EQ(source.find("/.cache"), std::string::npos);
}

TEST_F(AssetEmbedderRun, RewritesTheSourceOnlyWhenItChanges) {
  ASSERT_EQ(run({"app"}), 0);
  // An hour back is far more than the resolution of file times, so a rewrite in the same instant
  // would still show.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(root_ / "out.cpp", old_time);
  ASSERT_EQ(run({"app"}), 0);
  EXPECT_EQ(fs::last_write_time(root_ / "out.cpp"), old_time);

  const std::string before = read("out.cpp");
  // The new text is as long as the old one, so the tool has to notice the content and not the
  // size.
  write("app/assets/a.js", "b()");
  ASSERT_EQ(run({"app"}), 0);
  EXPECT_NE(fs::last_write_time(root_ / "out.cpp"), old_time);
  EXPECT_NE(read("out.cpp"), before);
}

// Both failures must leave no source behind: first a folder that exists but has lost its
// index.html, then a list in which no folder exists.
TEST_F(AssetEmbedderRun, RefusesAFolderWithoutEntryPageOrNoFolderAtAll) {
  fs::remove(root_ / "app/index.html");
  EXPECT_NE(run({"app"}), 0);
  EXPECT_NE(run({"web/dist"}), 0);
  EXPECT_FALSE(fs::exists(root_ / "out.cpp"));
}

}  // namespace
}  // namespace corvane::embedder
