/*
 * Compares the assets embedded by the build with the fixture web application on disk. The tests
 * read through EmbeddedAssets and also use the table beneath it, where a key's hash picks a slot
 * and the stored bytes are Brotli data. They cover exact contents, keys that must find nothing,
 * the script hashes for a page's policy, and damaged streams.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fixture_assets.hpp"
#include "framework/csp.hpp"
#include "framework/embedded_assets.hpp"

namespace corvane::framework {
namespace {
namespace fs = std::filesystem;

// The build must set this to the folder that fixture_assets was made from, or the comparisons
// fail.
const fs::path kFixture = CORVANE_FIXTURE_WEBAPP;

// Binary mode keeps line endings as they are; a file that cannot be opened reads as an empty
// string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_of(const AssetBytes& bytes) { return {bytes.begin(), bytes.end()}; }

class EmbeddedAssetsTest : public ::testing::Test {
 protected:
  EmbeddedAssets assets{testing::fixture_assets};
};

TEST_F(EmbeddedAssetsTest, EveryFileComesBackByteForByte) {
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(kFixture)) {
    if (!entry.is_regular_file()) continue;
    // Keys are paths from the web root: assets/noise.bin under the fixture becomes
    // "/assets/noise.bin".
    const std::string key = "/" + entry.path().lexically_relative(kFixture).generic_string();
    keys.insert(key);
    // For a page, the attribute goes in 6 characters after the match, just behind "<style". The
    // ++at then steps past that match, so it is not found again.
    std::string expected = read_file(entry.path());
    // Pages are embedded with a nonce placeholder on their inline <style> elements.
    if (key.ends_with(".html"))
      for (std::size_t at = 0; (at = expected.find("<style", at)) != std::string::npos; ++at)
        expected.insert(at + 6, " nonce=\"" + std::string(kStyleNoncePlaceholder) + "\"");
    const std::optional<AssetBytes> got = assets.get(key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(text_of(*got), expected) << key;
  }
  std::set<std::string> listed;
  // insert() reports false for a repeated key, which comparing the two sets alone would hide.
  for (const StoredAsset& a : assets.iter()) EXPECT_TRUE(listed.insert(std::string(a.key)).second);
  EXPECT_EQ(listed, keys);
  EXPECT_TRUE(keys.contains("/index.html"));
}

TEST_F(EmbeddedAssetsTest, AnIncompressibleFileIsStoredLargerAndComesBackWhole) {
  const std::string original = read_file(kFixture / "assets/noise.bin");
  const EmbeddedAsset* stored = find_asset(testing::fixture_assets, "/assets/noise.bin");
  ASSERT_TRUE(stored);
  // data_len is the stored length. Brotli adds framing even to data it cannot shrink, so it can
  // exceed the file's own size.
  EXPECT_GT(stored->data_len, original.size());
  EXPECT_EQ(text_of(*assets.get("/assets/noise.bin")), original);
}

TEST_F(EmbeddedAssetsTest, AKeyThatLandsOnAnOccupiedSlotButDiffersAnswersNothing) {
  const EmbeddedAssetTable& table = testing::fixture_assets;
  // Finds the slot a key maps to without comparing it with the key stored there.
  const auto slot_of_key = [&](std::string_view key) {
    return slot_of(hash_key(table.hash_key, key), table.disps, table.assets.size());
  };
  const auto index_slot = slot_of_key("/index.html");
  ASSERT_TRUE(index_slot);

  // A key of the same length that shares the slot of "/index.html" differs only in its bytes.
  std::string twin;
  // Three digits after "/index.h" give 11 characters, as in "/index.html". The first candidate in
  // the same slot is kept, so neither the slot nor the length can tell the two apart.
  for (int i = 100; twin.empty() && i < 1000; ++i) {
    std::string candidate = "/index.h" + std::to_string(i);
    if (candidate != "/index.html" && slot_of_key(candidate) == index_slot) twin = candidate;
  }
  ASSERT_FALSE(twin.empty());
  ASSERT_EQ(twin.size(), std::string_view("/index.html").size());
  EXPECT_EQ(assets.get(twin), std::nullopt) << twin;

  // Keys match exactly: letter case and slashes count, and "/" does not stand for the index page.
  for (const char* key : {"index.html", "/INDEX.html", "/index.htm", "/index.html/", "", "/"}) {
    ASSERT_TRUE(slot_of_key(key)) << key;  // every slot of a full table is occupied
    EXPECT_EQ(assets.get(key), std::nullopt) << key;
  }
}

TEST_F(EmbeddedAssetsTest, CspHashesAreEveryScriptsThenThePagesOwn) {
  // Golden values: openssl dgst -sha256 -binary | base64 over the normalised texts.
  const CspHash crlf{CspHashKind::Script, "'sha256-V4LgPDcRs8eX3cf4AMGfu2tzFNgAo/xcNofmr3SLF+A='"};
  const CspHash inline_script{CspHashKind::Script,
                              "'sha256-UgwgXgUWePRzSe8iL/t6qE6aWu+tL+UHsuyva6Svk/w='"};
  // A page that does not exist still gets the hashes of the script files.
  const std::vector<CspHash> globals = assets.csp_hashes("/no-such-page.html");
  ASSERT_EQ(globals.size(), 2u);  // crlf.js and probe.js
  EXPECT_TRUE(std::is_sorted(globals.begin(), globals.end(),
                             [](const CspHash& a, const CspHash& b) { return a.source < b.source; }));
  EXPECT_NE(std::find(globals.begin(), globals.end(), crlf), globals.end());

  // The page's own inline script comes after the sorted global hashes; comparing vectors checks
  // that order as well.
  std::vector<CspHash> index = globals;
  index.push_back(inline_script);
  EXPECT_EQ(assets.csp_hashes("/index.html"), index);
  EXPECT_EQ(assets.csp_hashes("/about.html"), globals);
}

TEST(BrotliDecode, RefusesCutAndTrailingStreams) {
  const EmbeddedAsset* stored = find_asset(testing::fixture_assets, "/assets/probe.js");
  ASSERT_TRUE(stored);
  const auto bytes = stored->stored();
  EXPECT_TRUE(brotli_decode(bytes));
  // One missing byte leaves the stream without its end.
  EXPECT_EQ(brotli_decode(bytes.first(bytes.size() - 1)), std::nullopt);
  std::vector<std::uint8_t> trailing(bytes.begin(), bytes.end());
  // A byte after a complete stream is refused too, so the input must be used up exactly.
  trailing.push_back(0);
  EXPECT_EQ(brotli_decode(trailing), std::nullopt);
  EXPECT_EQ(brotli_decode({}), std::nullopt);
}

}  // namespace
}  // namespace corvane::framework
