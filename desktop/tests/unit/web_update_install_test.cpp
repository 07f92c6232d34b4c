/*
 * Installs signed web bundles into a scratch store and checks both the answer and what is left on
 * disk. Each test builds a Zip archive in memory, signs it, and passes headers and body to
 * install_web_update. The tests follow the order of the checks: headers and version first, then
 * the signature, then the archive's contents. A success must stage the version and unpack it into
 * a folder of that name. A refusal must give the exact message and leave the state file and
 * folders as they were, which expect_untouched compares with the text recorded in state_before.
 */
#include "web_update/install.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/bundle_fixture.hpp"
#include "web_update/zip_reader.hpp"

namespace fs = std::filesystem;
using corvane::StateFile;
using corvane::WebUpdates;
using corvane::platform::Bytes;
using corvane::platform::Headers;
using corvane::testing::make_zip;
using corvane::testing::read_file;
using corvane::testing::ScratchDir;
using corvane::testing::small_bundle_files;
using corvane::testing::Spoil;
using corvane::testing::TestSigner;
using corvane::testing::ZipFile;

namespace {

// Tab-separated fields, of which the version must agree with the x-version header.
constexpr const char* kComment = "timestamp:1766100000\tfile:bundle.zip\tversion:0.14.0";

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch.path() / "store";
    updates = WebUpdates::load(root, false);
    updates->save();
    // A bad entry, so that a test sees the state file left exactly as it was.
    fs::create_directories(root);
    corvane::testing::write_file(root / "state.json",
                                 StateFile{std::nullopt, false, 0, std::nullopt, {"0.13.9"}}.serialise());
    // Loaded a second time because the first object was read before the bad entry was written and
    // does not know of it.
    updates = WebUpdates::load(root, false);
    // Read after the load, so that the text compared later is the file as it stands when the test
    // begins.
    state_before = read_file(root / "state.json");
  }

  // The version appears twice, in the header and in the signed comment. A test that passes another
  // version must pass a matching comment as well, or the install fails on the mismatch.
  Headers headers_for(const Bytes& body, const std::string& version = "0.14.0", const std::string& comment = kComment) {
    return {{"x-version", version}, {"x-native-api", "2"}, {"x-signature", signer.signature_header(body, comment)}};
  }
  // An empty key means the signer's own, so this helper cannot express a missing key. A null body
  // stands for a call that did not bring raw bytes.
  corvane::Result<std::string> install(const Headers& headers, const Bytes* body, std::string pubkey = "") {
    return corvane::install_web_update(*updates, pubkey.empty() ? signer.pubkey_setting() : pubkey, headers, body);
  }
  // A refused install leaves the state and the folders as they were.
  void expect_untouched() {
    EXPECT_EQ(read_file(root / "state.json"), state_before);
    EXPECT_EQ(updates->snapshot().staged, std::nullopt);
    // Any folder directly in the store counts, so a leftover "0.14.0.partial" fails the check just
    // as a finished one does.
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(root))
      if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{});
  }

  ScratchDir scratch;
  fs::path root;
  std::shared_ptr<WebUpdates> updates;
  std::string state_before;
  TestSigner signer;
};

}  // namespace

// Most cases carry the signature "garbage". They still get the message of their own check, which
// shows that the refusal comes before the signature is looked at.
TEST_F(Install, RefusesHeadersAndVersionsBeforeTheSignature) {
  struct Case {
    const char* name;
    Headers headers;
    bool raw_body;
    std::string message;
  };
  // Spells X-Version with capitals, while other headers here use small letters; the lookup must
  // find both. A signature of nullopt leaves the header out altogether.
  auto with = [](std::string version, std::string api, std::optional<std::string> signature = "garbage") {
    Headers h{{"X-Version", version}, {"x-native-api", api}};
    if (signature) h["x-signature"] = *signature;
    return h;
  };
  // The API number is read as a number, not compared as text: "+2" and "02" both count as 2, so
  // these two cases carry a malformed version and fail at the next check instead. 4294967298 is
  // 2^32 + 2 and would turn into 2 if it were cut to 32 bits. 0.13.9 passes the comparison with
  // 0.13.0 and is stopped by the bad list.
  const std::vector<Case> cases = {
      {"no headers", {}, true, "missing x-version"},
      {"x-version not ASCII", with("0.14.0\xc3\xa9", "2"), true, "missing x-version"},
      {"x-version with a control character", with("0.14.0\n", "2"), true, "missing x-version"},
      {"no x-signature", with("0.14.0", "2", std::nullopt), true, "missing x-signature"},
      {"no x-native-api", {{"x-version", "0.14.0"}, {"x-signature", "s"}}, true, "missing x-native-api"},
      {"native api 1", with("0.14.0", "1"), true, "this update needs a newer app version"},
      {"native api 3", with("0.14.0", "3"), true, "this update needs a newer app version"},
      {"native api -2", with("0.14.0", "-2"), true, "this update needs a newer app version"},
      {"native api with a space", with("0.14.0", " 2"), true, "this update needs a newer app version"},
      {"native api empty", with("0.14.0", ""), true, "this update needs a newer app version"},
      {"native api a sign alone", with("0.14.0", "+"), true, "this update needs a newer app version"},
      {"native api beyond 32 bits", with("0.14.0", "4294967298"), true, "this update needs a newer app version"},
      {"native api +2 passes", with("v0.14.0", "+2"), true,
       "invalid version v0.14.0: unexpected character 'v' while parsing major version number"},
      {"native api 02 passes", with("0.14", "02"), true,
       "invalid version 0.14: unexpected end of input while parsing minor version number"},
      {"the served version", with("0.13.0", "2"), true, "0.13.0 is not newer than 0.13.0"},
      {"an older version", with("0.12.7", "2"), true, "0.12.7 is not newer than 0.13.0"},
      {"a pre-release of the served version", with("0.13.0-rc.1", "2"), true, "0.13.0-rc.1 is not newer than 0.13.0"},
      {"a version that failed before", with("0.13.9", "2"), true, "0.13.9 failed to start before"},
      {"JSON arguments", with("0.14.0", "2"), false, "expected the bundle as raw bytes"},
  };
  const Bytes body = make_zip(small_bundle_files("new"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = install(c.headers, c.raw_body ? &body : nullptr);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.message);
    expect_untouched();
  }
}

// Each case offers the bundle as 0.14.0 and varies only the signature or the key. Signatures from
// the test signer and from the minisign tool must both be accepted, prehashed and legacy.
TEST_F(Install, SignatureTable) {
  const Bytes body = make_zip(small_bundle_files("new"));
  Bytes other_bytes = body;
  // One changed bit in the last byte is enough to make a signature over these bytes useless for
  // the body.
  other_bytes.back() ^= 1;
  TestSigner other_key;
  ScratchDir tool_dir;
  // The keys live in a scratch folder of their own, since any extra folder in the store would fail
  // expect_untouched.
  const corvane::testing::MinisignTool tool(tool_dir.path() / "keys");
  struct Case {
    const char* name;
    std::string signature;
    std::string pubkey;  // empty: the signer's
    std::string message;  // empty: installs
  };
  const std::string invalid = "the bundle's signature is invalid";
  // The third argument has opposite senses: true means prehashed for the signer but legacy for the
  // tool. The edited comment must give the invalid signature message and not a version mismatch,
  // so the comment has to be verified before its version field is believed. Where there are two
  // version fields the first one counts, even if the second would match.
  const std::vector<Case> cases = {
      {"prehashed", signer.signature_header(body, kComment, true), "", ""},
      {"legacy", signer.signature_header(body, kComment, false), "", ""},
      {"minisign tool, prehashed", tool.signature_header(body, kComment), tool.pubkey_setting(), ""},
      {"minisign tool, legacy", tool.signature_header(body, kComment, true), tool.pubkey_setting(), ""},
      {"version with a leading v", signer.signature_header(body, "version:v0.14.0\ttimestamp:1"), "", ""},
      {"another key", other_key.signature_header(body, kComment), "", invalid},
      {"another key of the tool", tool.signature_header(body, kComment), "", invalid},
      {"over other bytes", signer.signature_header(other_bytes, kComment), "", invalid},
      {"one flipped byte", signer.signature_header(body, kComment, true, Spoil{true, std::nullopt}), "", invalid},
      {"legacy, one flipped byte", signer.signature_header(body, kComment, false, Spoil{true, std::nullopt}), "",
       invalid},
      {"edited trusted comment",
       signer.signature_header(body, "timestamp:1\tversion:0.13.9", true, Spoil{false, std::string(kComment)}), "",
       invalid},
      {"no version field", signer.signature_header(body, "timestamp:1766100000\tfile:bundle.zip"), "",
       "the bundle's signature names no version"},
      {"another version", signer.signature_header(body, "timestamp:1\tversion:0.14.1"), "",
       "the bundle was signed for 0.14.1, not 0.14.0"},
      {"another version with a v", signer.signature_header(body, "version:v0.14.1"), "",
       "the bundle was signed for v0.14.1, not 0.14.0"},
      {"the first version field decides", signer.signature_header(body, "version:0.15.0\tversion:0.14.0"), "",
       "the bundle was signed for 0.15.0, not 0.14.0"},
      {"not Base64", "not base64!", "", "invalid Base64 encoding"},
      {"not a signature file", corvane::testing::base64("hello"), "",
       "invalid minisign signature: expected an untrusted comment, a signature, a trusted comment and a global "
       "signature"},
      {"no public key configured", signer.signature_header(body, kComment), " ", "no updater public key configured"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Headers headers{{"x-version", "0.14.0"}, {"x-native-api", "2"}, {"x-signature", c.signature}};
    // A single space in the table stands for no key at all. This calls install_web_update directly
    // because the fixture's helper would replace an empty key with the signer's.
    auto answer = corvane::install_web_update(*updates, c.pubkey == " " ? "" : c.pubkey.empty() ? signer.pubkey_setting() : c.pubkey,
                                              headers, &body);
    if (c.message.empty()) {
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(*answer, "0.14.0");
      updates->reset();  // the next case starts from the same state
      // The refusals further down compare against this text, so it is read again after the install
      // and reset have touched the store.
      state_before = read_file(root / "state.json");
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.message);
      expect_untouched();
    }
  }
}

TEST_F(Install, UnpacksStagesAndReplaces) {
  // Beyond the two plain files, this adds a folder entry, a path that climbs but stays inside the
  // bundle, and a backslash used as separator. "a/../about.html" goes down one level and up one,
  // so it lands as about.html at the top.
  std::vector<ZipFile> files = small_bundle_files("new");
  files.push_back({"fonts/", ""});
  files.push_back({"a/../about.html", "about", true});
  files.push_back({"assets\\win.js", "win"});
  const Bytes body = make_zip(files);
  auto answer = install(headers_for(body), &body);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "0.14.0");
  const fs::path dir = root / "0.14.0";
  EXPECT_EQ(read_file(dir / "index.html"), files[0].data);
  EXPECT_EQ(read_file(dir / "assets" / "app.js"), files[1].data);
  EXPECT_EQ(read_file(dir / "about.html"), "about");
  EXPECT_EQ(read_file(dir / "assets" / "win.js"), "win");
  EXPECT_TRUE(fs::is_directory(dir / "fonts"));
  EXPECT_EQ(read_file(dir / ".corvane-bundle.json"), R"({"version":"0.14.0","native_api":2})");
  EXPECT_FALSE(fs::exists(root / "0.14.0.partial"));
  // Installing only stages: active stays empty and the bad list is kept, so the served version
  // does not change yet.
  EXPECT_EQ(updates->snapshot(), (StateFile{std::nullopt, false, 0, "0.14.0", {"0.13.9"}}));
  // The state in memory and the one on disk must agree, or the staged version would be lost at the
  // next load.
  EXPECT_EQ(StateFile::parse(read_file(root / "state.json")), updates->snapshot());

  // The same version again replaces the folder.
  const Bytes again = make_zip(small_bundle_files("again"));
  // Version 0.14.0 is already staged, yet is accepted again: the comparison is with the served
  // 0.13.0, not with the staged version.
  ASSERT_TRUE(install(headers_for(again), &again));
  EXPECT_EQ(read_file(dir / "index.html"), small_bundle_files("again")[0].data);
  // about.html came only with the first bundle. Its absence shows that the folder was replaced and
  // not merged.
  EXPECT_FALSE(fs::exists(dir / "about.html"));

  // Newer than the served version but older than the staged one: replaces it.
  const Bytes older = make_zip(small_bundle_files("older"));
  // 0.13.10 is above 0.13.0 because the parts compare as numbers, and it is not the bad 0.13.9.
  // The header and the signed comment both have to name it.
  ASSERT_TRUE(install(headers_for(older, "0.13.10", "version:0.13.10"), &older));
  EXPECT_EQ(updates->snapshot().staged, "0.13.10");
  // Only one staged bundle is kept, so the folder of 0.14.0 goes when 0.13.10 takes its place.
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Install, RefusesUnsafeNamesLeavingNothing) {
  // "a/../../x" goes down one level and up two, ending outside the bundle, unlike the accepted
  // "a/../about.html". The name with a zero byte needs its length of 3 given, since the literal
  // would otherwise end after "a".
  const std::vector<std::string> names = {"../x", "/x", "C:x", "a\\..\\..\\x", std::string("a\0b", 3),
                                          "\\\\server\\share\\x", "a/../../x", "./../x"};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    std::vector<ZipFile> files = small_bundle_files("new");
    // The refused name comes after good files, so nothing of those may stay behind either.
    files.push_back({name, "escaped"});
    const Bytes body = make_zip(files);
    auto answer = install(headers_for(body), &body);
    ASSERT_FALSE(answer);
    // The message repeats the name as the archive has it, with its backslashes and dots
    // unresolved.
    EXPECT_EQ(answer.error(), "unsafe path in bundle: " + name);
    expect_untouched();
    // Unpacking happens in a folder inside the store, so one level up would put x in the store and
    // two levels up would put it here, beside the store.
    EXPECT_FALSE(fs::exists(scratch.path() / "x"));
    EXPECT_FALSE(fs::exists(root / "x"));
  }
}

TEST_F(Install, SizeLimitCountsTheBytesRead) {
  const std::string index = "<!doctype html>";
  // The limit covers the entries together. The index takes 15 bytes, so big.bin may hold the limit
  // less 15. With extra 0 the total meets the limit exactly and installs; with extra 1 it is one
  // byte over and is refused.
  const std::size_t rest = corvane::BUNDLE_SIZE_LIMIT - index.size();
  for (std::size_t extra : {0, 1}) {
    SCOPED_TRACE(extra);
    // The big entry declares a single byte; what it really holds decides.
    const Bytes body = make_zip({{"index.html", index}, {"big.bin", std::string(rest + extra, 'z'), true, 1u}});
    auto answer = install(headers_for(body), &body);
    if (extra == 0) {
      ASSERT_TRUE(answer) << answer.error();
      // The whole content is written, not just the single byte the entry declares.
      EXPECT_EQ(fs::file_size(root / "0.14.0" / "big.bin"), rest);
      updates->reset();
      state_before = read_file(root / "state.json");
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), "the bundle is too large");
      expect_untouched();
    }
  }
  // Declared sizes play no part for stored entries either.
  const Bytes stored = make_zip({{"index.html", index, false, 0xFFFF}, {"a.js", "abc", false, 0}});
  ASSERT_TRUE(install(headers_for(stored), &stored));
  EXPECT_EQ(read_file(root / "0.14.0" / "a.js"), "abc");
}

TEST_F(Install, RefusesArchivesWithoutATopLevelIndexOrBroken) {
  struct Case {
    const char* name;
    Bytes body;
    std::string message;
  };
  // The local header takes 30 bytes and the name index.html 10, so the entry's data begins at
  // offset 40. Both damaged archives are changed at that byte.
  Bytes corrupt = make_zip({{"index.html", std::string(4000, 'a'), true}});
  corrupt[40] ^= 0xFF;  // inside the deflated data
  // The entry is stored, so the changed byte turns "hello" into "iello" without upsetting any
  // decoding. Only the checksum can reveal it.
  Bytes bad_crc = make_zip({{"index.html", "hello"}});
  bad_crc[30 + 10] ^= 1;  // the stored data's first byte
  // The index has to be a file at the top level: one inside dist/ does not count, nor does a
  // folder that bears the name.
  const std::vector<Case> cases = {
      {"wrapped in a folder", make_zip({{"dist/index.html", "x"}, {"dist/app.js", "y"}}), "the bundle has no index.html"},
      {"index.html a folder", make_zip({{"index.html/", ""}, {"index.html/a", "y"}}), "the bundle has no index.html"},
      {"empty archive", make_zip({}), "the bundle has no index.html"},
      {"not an archive", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'},
       "invalid Zip archive: could not find the end of the central directory"},
      {"checksum mismatch", bad_crc, "invalid Zip archive: checksum mismatch in index.html"},
      {"another compression method", make_zip({{"index.html", "x", false, std::nullopt, 12}}),
       "unsupported Zip archive: compression method 12 of index.html"},
      {"encrypted", make_zip({{"index.html", "x", false, std::nullopt, std::nullopt, 0x0001}}),
       "unsupported Zip archive: encrypted files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The damaged bytes themselves are signed, so the signature check passes and the refusal comes
    // from reading the archive.
    auto answer = install(headers_for(c.body), &c.body);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.message);
    expect_untouched();
  }
  auto answer = install(headers_for(corrupt), &corrupt);
  ASSERT_FALSE(answer);
  // Only the start of the message is fixed, since the rest depends on where decoding trips over
  // the damaged byte.
  EXPECT_TRUE(answer.error().starts_with("invalid Zip archive: ")) << answer.error();
  expect_untouched();
}

TEST(ZipReader, NamesInCodePage437UnlessFlaggedUtf8) {
  Bytes zip = make_zip({{"caf\xc3\xa9.txt", "x"}});
  auto flagged = corvane::ZipReader::open(zip);
  ASSERT_TRUE(flagged);
  EXPECT_EQ(flagged->entries().at(0).name, "caf\xc3\xa9.txt");
  // Clear the UTF-8 flag in the central directory: the bytes now read as code page 437.
  const std::size_t directory = zip.size() - 22 - 46 - 9;
  // From the end back: 22 bytes of end record, 46 of fixed directory header and 9 of name lead to
  // the start of the entry. Its flags are the two bytes at offset 8, low byte first, so the UTF-8
  // flag 0x0800 is bit 0x08 of the byte at offset 9. The local header keeps its flag, so the
  // directory's decides.
  zip[directory + 9] &= ~0x08;
  auto legacy = corvane::ZipReader::open(zip);
  ASSERT_TRUE(legacy);
  // The two bytes of the é, C3 and A9, are now two characters of code page 437, returned as three
  // bytes of UTF-8 each.
  EXPECT_EQ(legacy->entries().at(0).name, "caf\xe2\x94\x9c\xe2\x8c\x90.txt");
}
