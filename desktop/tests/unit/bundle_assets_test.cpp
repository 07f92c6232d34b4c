#include "web_update/bundle_assets.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/asset_protocol.hpp"
#include "tests/fixtures/bundle_fixture.hpp"

namespace fs = std::filesystem;
using corvane::testing::ScratchDir;
using corvane::testing::write_file;

namespace {

// Embedded files with their text as content, and one CSP hash, so that a test sees what came
// from where.
class EmbeddedStandIn final : public corvane::framework::AssetProvider {
 public:
  int setups = 0;
  void setup() override { ++setups; }
  std::optional<corvane::framework::AssetBytes> get(std::string_view key) const override {
    if (key != "/index.html" && key != "/only-embedded.js") return std::nullopt;
    std::string text = "embedded " + std::string(key);
    return corvane::framework::AssetBytes(text.begin(), text.end());
  }
  std::vector<corvane::framework::StoredAsset> iter() const override { return {{"/index.html", {}}}; }
  std::vector<corvane::framework::CspHash> csp_hashes(std::string_view) const override { return {{corvane::framework::CspHashKind{}, "'sha256-x'"}}; }
};

std::optional<std::string> text_of(const std::optional<corvane::framework::AssetBytes>& bytes) {
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

TEST(BundleAssets, ServesTheActiveBundleByKey) {
  ScratchDir scratch;
  const fs::path dir = scratch.path() / "0.14.0";
  write_file(dir / "index.html", "bundle index");
  write_file(dir / "assets" / "app.js", "bundle app");
  write_file(scratch.path() / "x", "outside");
  fs::create_directories(dir / "assets" / "dir");

  auto active = std::make_shared<corvane::ActiveDir>();
  auto inner = std::make_unique<EmbeddedStandIn>();
  auto* embedded = inner.get();
  corvane::BundleAssets assets(active, std::move(inner));
  assets.setup();
  EXPECT_EQ(embedded->setups, 1);

  EXPECT_EQ(text_of(assets.get("/index.html")), "embedded /index.html");
  EXPECT_EQ(text_of(assets.get("/only-embedded.js")), "embedded /only-embedded.js");
  EXPECT_EQ(text_of(assets.get("/assets/app.js")), std::nullopt);

  active->set(dir);
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/index.html", "bundle index"},
      {"//index.html", "bundle index"},
      {"index.html", "bundle index"},
      {"/assets/./app.js", "bundle app"},
      {"/assets\\app.js", "bundle app"},
      {"/assets//app.js", "bundle app"},
      {"/./index.html", std::nullopt},
      {"/assets/../index.html", std::nullopt},
      {"/assets\\..\\x", std::nullopt},
      {"/../x", std::nullopt},
      {"/C:/x", std::nullopt},
      {"/c:index.html", std::nullopt},
      {"/\\x", std::nullopt},
      {std::string("/index.html\0.js", 15), std::nullopt},
      {"/", std::nullopt},
      {"/assets/dir", std::nullopt},
      {"/only-embedded.js", std::nullopt},  // never a fallback to the embedded files
  };
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(text_of(assets.get(key)), expected);
  }
  // Nothing is cached: a changed file is served as it now is.
  write_file(dir / "index.html", "bundle index 2");
  EXPECT_EQ(text_of(assets.get("/index.html")), "bundle index 2");

  // The embedded table's listing and hashes, also while a bundle is served.
  EXPECT_EQ(assets.iter().size(), 1u);
  EXPECT_EQ(assets.csp_hashes("/index.html").size(), 1u);

  active->set(std::nullopt);
  EXPECT_EQ(text_of(assets.get("/index.html")), "embedded /index.html");
}

// Links and special files planted in the active bundle's folder: the installer refuses links in
// bundles, and the overlay follows none below the folder either, so none can serve what lies
// outside it (nor wait for a FIFO's writer).
TEST(BundleAssets, FollowsNoLinkBelowTheBundleFolder) {
  ScratchDir scratch;
  const fs::path dir = scratch.path() / "0.14.0";
  write_file(dir / "index.html", "bundle index");
  write_file(dir / "sub" / "app.js", "bundle app");
  write_file(scratch.path() / "outside" / "secret", "outside secret");
  fs::create_symlink(scratch.path() / "outside" / "secret", dir / "sub" / "passwd-link");
  fs::create_symlink("/etc/passwd", dir / "passwd");
  fs::create_directory_symlink(scratch.path() / "outside", dir / "linked-folder");
  fs::create_symlink("index.html", dir / "inner-link");  // even one that stays inside
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  auto active = std::make_shared<corvane::ActiveDir>();
  corvane::BundleAssets assets(active, std::make_unique<EmbeddedStandIn>());
  active->set(dir);
  for (const char* key : {"/sub/passwd-link", "/passwd", "/linked-folder/secret", "/inner-link", "/fifo"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(text_of(assets.get(key)), std::nullopt);
  }
  EXPECT_EQ(text_of(assets.get("/sub/app.js")), "bundle app");

  // The folder itself may be reached through a link (the store may live under one).
  fs::create_directory_symlink(dir, scratch.path() / "via-link");
  active->set(scratch.path() / "via-link");
  EXPECT_EQ(text_of(assets.get("/index.html")), "bundle index");
}

TEST(BundleAssets, TheRequestRightAfterApplyOrResetComesFromTheNewPlace) {
  ScratchDir scratch;
  const fs::path root = scratch.path() / "store";
  auto updates = corvane::WebUpdates::load(root, false);
  write_file(root / "0.14.0" / "index.html", "bundle index");
  write_file(root / "0.14.0" / ".corvane-bundle.json", R"({"version":"0.14.0","native_api":2})");
  updates->stage("0.14.0");

  corvane::BundleAssets assets(updates->active_dir(), std::make_unique<EmbeddedStandIn>());
  corvane::framework::AssetProtocol protocol(assets, corvane::framework::CspPolicy{});
  const auto body = [&] {
    auto response = protocol.serve("/index.html");
    return std::string(response.body.begin(), response.body.end());
  };
  EXPECT_EQ(body(), "embedded /index.html");  // staged only
  ASSERT_TRUE(updates->apply());
  EXPECT_EQ(body(), "bundle index");
  updates->reset();
  EXPECT_EQ(body(), "embedded /index.html");
}
