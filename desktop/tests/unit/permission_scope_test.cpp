/*
 * Checks the rules that decide what a page may do: which commands a caller is granted, which URLs
 * it may have opened, and which paths lie in the file scope. The first two are asked of the main
 * capability directly, case by case from tables. For paths, the fixture lays out folders, files
 * and links in a temporary folder and allows Downloads in a FileScope, whose check() answers the
 * resolved path or an error text. The last test saves scope entries through a ScopeStore and loads
 * them again, also from damaged files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "config/permissions.hpp"
#include "framework/capability.hpp"
#include "framework/file_scope.hpp"
#include "framework/scope_store.hpp"

using namespace corvane;
namespace fs = std::filesystem;

// A grant needs the command, the window label and the caller's flag to fit together. "main2" is
// there to show that the label is compared whole, not by its beginning.
TEST(PermissionSet, GrantsOnlyTheMainWindowsOwnPages) {
  const auto& cap = config::main_capability();
  struct Case {
    const char* command;
    Caller caller;
    bool allowed;
  };
  const Case cases[] = {
      {"fs.write_file", {"main", true}, true},     {"window.start_dragging", {"main", true}, true},
      {"opener.open_url", {"main", true}, true},   {"fs.write_file", {"second", true}, false},
      {"window.minimize", {"main2", true}, false}, {"fs.write_file", {"main", false}, false},
      {"fs.remove", {"main", true}, false},        {"fs.read_file", {"main", true}, false},
      {"window.set_size", {"main", true}, false},  {"updater.check", {"main", true}, false},
      {"dialog.message", {"main", true}, false},   {"opener.open_path", {"main", true}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_grant(cap, c.command, c.caller).ok(), c.allowed)
        << c.command << " in " << c.caller.window_label;
}

// The scheme decides, in upper or lower case, but an allowed scheme is not enough: a space or a
// line break in the URL still refuses it.
TEST(PermissionSet, OpenerUrlScope) {
  const auto& cap = config::main_capability();
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/a?b=c", true},  {"http://example.com", true},    {"HTTPS://example.com", true},
      {"mailto:someone@example.com", true}, {"tel:+4912345", true},          {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},       {"corvane://localhost/", false}, {"ftp://example.com", false},
      {"https://exa mple.com", false},      {"https://x\n", false},          {"", false},
      {"data:text/html,hi", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_opener_url(cap, c.url).ok(), c.allowed) << c.url;
}

namespace {

struct ScopeFixture : ::testing::Test {
  fs::path root;
  fs::path downloads, picked, outside;
  FileScope scope;

  void SetUp() override {
    char tmpl[] = "/tmp/corvane-scope-XXXXXX";
    root = mkdtemp(tmpl);
    downloads = root / "Downloads";
    picked = root / "picked";
    outside = root / "outside";
    // Creating the inner folders makes their parents too. This has to come first, because an
    // ofstream does not create folders and would fail silently.
    for (const auto& d : {downloads / "sub", picked / "deep", outside}) fs::create_directories(d);
    std::ofstream(outside / "secret.txt") << "secret";
    std::ofstream(root / "chosen.txt") << "x";
    std::ofstream(root / "other.txt") << "x";
    fs::create_symlink(outside, downloads / "link-out");
    fs::create_symlink(outside / "secret.txt", downloads / "secret-link");
    fs::create_symlink(downloads / "sub", downloads / "link-in");
    // The scope root itself reached through a link resolves to the same place.
    fs::create_symlink(downloads, root / "dl-alias");
    scope.allow({(root / "dl-alias").string(), ScopeKind::tree});
  }
  // remove_all deletes a link itself and does not follow it, so the links among these folders do
  // no harm here.
  void TearDown() override { fs::remove_all(root); }
  bool allowed(const fs::path& p) { return scope.check(p.string()).ok(); }
};

}  // namespace

TEST_F(ScopeFixture, DownloadsAndBelowOnly) {
  struct Case {
    fs::path path;
    bool allowed;
  };
  // A path need not exist: its missing parts are accepted below an allowed folder. Any ".." is
  // refused, even in sub/../x.txt, which would stay inside. Links are judged by where they lead,
  // so link-in passes and link-out does not, and "Downloads-evil" shows that names are matched by
  // whole parts.
  const Case cases[] = {
      {downloads, true},
      {downloads / "new.pdf", true},
      {downloads / "sub" / "x.txt", true},
      {downloads / "not-yet" / "deeper" / "x.txt", true},
      {downloads / "link-in" / "x.txt", true},
      {downloads / ".." / "outside" / "secret.txt", false},
      {downloads / "sub" / ".." / "x.txt", false},
      {downloads / "link-out" / "secret.txt", false},
      {downloads / "link-out" / "new.txt", false},
      {downloads / "secret-link", false},
      {outside / "secret.txt", false},
      {root / "Downloads-evil" / "x", false},
      {"relative/x.txt", false},
      {"/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed(c.path), c.allowed) << c.path;
}

TEST_F(ScopeFixture, PickedFolderIsRecursiveAndPickedFileExact) {
  scope.allow({picked.string(), ScopeKind::tree});
  scope.allow({(root / "chosen.txt").string(), ScopeKind::file});
  EXPECT_TRUE(allowed(picked / "deep" / "x.pdf"));
  EXPECT_TRUE(allowed(root / "chosen.txt"));
  EXPECT_FALSE(allowed(root / "other.txt"));
  // A file entry covers neither a path below it nor a longer name that starts with it.
  EXPECT_FALSE(allowed(root / "chosen.txt" / "x"));
  EXPECT_FALSE(allowed(root / "chosen.txt2"));

  // A scope of its own, because the tree entry for the same folder above would already allow the
  // deeper file. The folder kind reaches direct children only.
  FileScope flat;
  flat.allow({picked.string(), ScopeKind::folder});
  EXPECT_TRUE(flat.check((picked / "x.pdf").string()).ok());
  EXPECT_FALSE(flat.check((picked / "deep" / "x.pdf").string()).ok());
}

// The answer names the real folder, not the alias that was asked for, and the missing a.txt is
// carried over as the last part.
TEST_F(ScopeFixture, CheckAnswersTheResolvedPath) {
  auto r = scope.check((root / "dl-alias" / "sub" / "a.txt").string());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, (fs::canonical(downloads) / "sub" / "a.txt").string());
}

TEST_F(ScopeFixture, PathsAsLongAsTheSystemAllowsAndNoLonger) {
  // Folders that do not exist yet, one short part after another, to exactly `bytes` bytes.
  auto path_of = [&](std::size_t bytes) {
    // Adds "/a" while two bytes still fit, then "b" for an odd byte left over, which makes the
    // last part "ab". Downloads has 35 bytes here, so 4095 takes 2030 times "/a" and no "b", and
    // 4096 takes one "b" more.
    std::string path = downloads.string();
    while (path.size() + 2 <= bytes) path += "/a";
    if (path.size() < bytes) path += "b";
    return path;
  };
  struct Case {
    std::size_t bytes;
    bool allowed;
  };
  // PATH_MAX counts the closing zero byte, so with 4096 the longest usable path has 4095 bytes,
  // the number in the error text.
  const Case cases[] = {{PATH_MAX - 1, true}, {PATH_MAX, false}, {60 * 1024, false}};
  for (const auto& c : cases) {
    const std::string path = path_of(c.bytes);
    ASSERT_EQ(path.size(), c.bytes);
    auto checked = scope.check(path);
    EXPECT_EQ(checked.ok(), c.allowed) << c.bytes;
    if (!checked.ok()) EXPECT_EQ(checked.error(), "the path is longer than 4095 bytes") << c.bytes;
  }
}

TEST_F(ScopeFixture, StoreKeepsEntriesAcrossLoads) {
  // The state folder does not exist yet: load() takes that as no entries, and save() has to create
  // it.
  ScopeStore store((root / "state" / "scopes.json").string());
  EXPECT_TRUE(store.load().empty());
  std::vector<ScopeEntry> entries{{picked.string(), ScopeKind::tree},
                                  {(root / "chosen.txt").string(), ScopeKind::file}};
  ASSERT_TRUE(store.save(entries).ok());
  EXPECT_EQ(store.load(), entries);

  // One entry with a relative path, one of an unknown kind and one that is no object: each is
  // dropped, and nothing is left. The stream is a temporary, closed at the end of the statement,
  // so load() reads the finished text.
  std::ofstream(root / "state" / "scopes.json")
      << R"({"entries":[{"path":"rel","kind":"tree"},{"path":"/x","kind":"odd"},7]})";
  EXPECT_TRUE(store.load().empty());
  std::ofstream(root / "state" / "scopes.json") << "not json";
  EXPECT_TRUE(store.load().empty());
}
