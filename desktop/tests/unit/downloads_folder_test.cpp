/*
 * Checks which folder is opened to the page for downloads: the configured one, else Downloads in
 * the home folder, and none when that too is, or contains, the home folder. The first test calls
 * downloads_folder directly. The others build a whole app on the fake platform and ask its file
 * scope about single paths, to show that the rule holds there as well.
 */
#include "framework/downloads_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "framework/app.hpp"
#include "tests/unit/fake_platform.hpp"

using namespace corvane;
namespace fs = std::filesystem;
using framework::downloads_folder;

namespace {

struct DownloadsFolder : ::testing::Test {
  fs::path home;
  void SetUp() override {
    char tmpl[] = "/tmp/corvane-home-XXXXXX";
    // mkdtemp writes the final name into tmpl, which must therefore be a writable array.
    // canonical() removes links from the path, so later comparisons start from the real location.
    home = fs::canonical(mkdtemp(tmpl));
    fs::create_directories(home / "Downloads");
    fs::create_directories(home / "Téléchargements");
    // This path differs from home as text but resolves to it.
    fs::create_symlink(home, home / "back-home");
  }
  // remove_all deletes links themselves without following them, so back-home causes no loop.
  void TearDown() override { fs::remove_all(home); }
};

}  // namespace

TEST_F(DownloadsFolder, TheConfiguredFolderUnlessItHoldsTheHomeFolder) {
  const fs::path fallback = home / "Downloads";
  struct Case {
    std::optional<fs::path> configured;
    std::optional<fs::path> expected;
  };
  // A folder need not exist to be accepted. The rows after "Downloads" spell the home folder or a
  // parent in different ways: home/Downloads/.. and home/back-home both resolve to home.
  const Case cases[] = {
      {home / "Téléchargements", home / "Téléchargements"},
      {home / "not-made-yet", home / "not-made-yet"},
      {"/srv/shared/downloads", "/srv/shared/downloads"},
      {std::nullopt, fallback},
      {"Downloads", fallback},
      // What the user-dirs tool writes once the configured folder was deleted.
      {home.string() + "/", fallback},
      {home, fallback},
      {home / ".", fallback},
      {home / "Downloads" / "..", fallback},
      {home / "back-home", fallback},
      {home.parent_path(), fallback},
      {"/", fallback},
  };
  for (const auto& c : cases)
    EXPECT_EQ(downloads_folder(c.configured, home), c.expected) << c.configured.value_or("(none)");

  // The fall-back is held to the same rule when the user made Downloads a link.
  const fs::path other_home = home / "other";
  fs::create_directories(other_home / "Documents");
  fs::create_symlink(other_home, other_home / "Downloads");
  // Downloads now resolves to other_home itself, so no candidate is left.
  EXPECT_EQ(downloads_folder(std::nullopt, other_home), std::nullopt);
  EXPECT_EQ(downloads_folder(other_home, other_home), std::nullopt);
  fs::remove(other_home / "Downloads");
  fs::create_symlink("/", other_home / "Downloads");
  EXPECT_EQ(downloads_folder(std::nullopt, other_home), std::nullopt);
  fs::remove(other_home / "Downloads");
  fs::create_symlink(home / "Téléchargements", other_home / "Downloads");
  // A link that leads elsewhere is accepted, and the answer is the link's own path, not its
  // target.
  EXPECT_EQ(downloads_folder(std::nullopt, other_home), other_home / "Downloads");

  // Without a home folder only the root itself is known to hold it.
  EXPECT_EQ(downloads_folder(fs::path("/srv/dl"), std::nullopt), fs::path("/srv/dl"));
  // Without a home folder there is no fall-back once the root is refused.
  EXPECT_EQ(downloads_folder(fs::path("/"), std::nullopt), std::nullopt);
  EXPECT_EQ(downloads_folder(std::nullopt, std::nullopt), std::nullopt);
}

TEST_F(DownloadsFolder, TheHomeFolderIsNeverTheFileScope) {
  auto platform = corvane::testing::make_fake_platform();
  auto& paths = static_cast<corvane::testing::FakePaths&>(*platform->paths);
  paths.home = home;
  paths.downloads = home.string() + "/";
  framework::AppBuilder builder(config::build_context(), *platform);
  auto app = builder.build();
  ASSERT_TRUE(app.ok()) << app.error();
  const FileScope& scope = (*app)->ipc().scope();
  // The scope falls back to home/Downloads, so a file directly in the home folder is refused while
  // one in Downloads passes, even though neither exists.
  EXPECT_FALSE(scope.check((home / ".bashrc").string()).ok());
  EXPECT_TRUE(scope.check((home / "Downloads" / "offer.pdf").string()).ok());
}

// With ~/Downloads a link to the home folder, nothing of the home folder is open to the page,
// and the page is told there is no download folder.
TEST_F(DownloadsFolder, ADownloadsLinkToTheHomeFolderOpensNothing) {
  // The real folder from SetUp has to go before a link can take its name.
  fs::remove_all(home / "Downloads");
  fs::create_symlink(home, home / "Downloads");
  auto platform = corvane::testing::make_fake_platform();
  auto& paths = static_cast<corvane::testing::FakePaths&>(*platform->paths);
  paths.home = home;
  paths.downloads = std::nullopt;
  framework::AppBuilder builder(config::build_context(), *platform);
  auto app = builder.build();
  ASSERT_TRUE(app.ok()) << app.error();
  const FileScope& scope = (*app)->ipc().scope();
  EXPECT_FALSE(scope.check((home / ".profile").string()).ok());
  // As text this path lies under Downloads, but through the link it is a file of the home folder.
  EXPECT_FALSE(scope.check((home / "Downloads" / ".profile").string()).ok());
}
