// Program updates against a real HTTP client and a server on loopback: the manifest and the
// version rule, the progress messages, the signature gate before the installer, portable mode.
#include <gtest/gtest.h>

#include "app_update/app_updates.hpp"
#include "app_update/release_manifest.hpp"
#include "lib/web_update_commands.hpp"
#include "tests/fixtures/bundle_fixture.hpp"
#include "tests/fixtures/loopback_http.hpp"
#include "platform/gtk/gtk_platform.hpp"

using namespace corvane;
using corvane::testing::HttpReply;

namespace {

// Records what would have been handed to the system, and the bytes of each file then.
class RecordingOpener final : public platform::Opener {
 public:
  // Fails instead of recording, so an installer handed over as a URL would leave `opened` empty
  // and the tests that count it would notice.
  Result<void> open_url(const std::string&) override { return fail("not expected"); }
  Result<void> open_path(const std::filesystem::path& path) override {
    opened.push_back(path);
    // The bytes are read during the call itself, so a later change or removal of the file cannot
    // alter what the tests compare. Entry i here belongs to entry i of `opened`.
    contents.push_back(corvane::testing::read_file(path));
    return {};
  }
  Result<void> reveal(const std::filesystem::path&) override { return fail("not expected"); }
  std::vector<std::filesystem::path> opened;
  std::vector<std::string> contents;
};

// Builds a manifest with a single platform entry, by default the one for the running build. The
// notes and the date are fixed, and CheckOffersOnlyANewerVersion expects both back, the date
// rewritten as "2025-06-01 8:30:00.0 +00:00:00".
std::string manifest(const std::string& version, const std::string& url, const std::string& signature,
                     const std::string& target = std::string(release_target())) {
  Json m = {{"version", version},
            {"notes", "Fixes"},
            {"pub_date", "2025-06-01T08:30:00Z"},
            {"platforms", {{target, {{"url", url}, {"signature", signature}}}}}};
  return m.dump();
}

// GoogleTest builds a new one for each test, so routes, hit counts, messages and opened files
// start out empty every time. Within one test they add up, which is why a loop over several
// installs has to clear them itself.
struct Fixture : ::testing::Test {
  corvane::testing::LoopbackHttp server;
  corvane::testing::TestSigner signer;
  corvane::testing::ScratchDir scratch;
  std::unique_ptr<platform::HttpClient> http = platform::gtk::make_http_client();
  RecordingOpener opener;
  std::vector<Json> messages;
  // Keeps the messages in the order they were sent and drops the number passed with them. The
  // callback holds `this`, so it is only valid as long as the fixture stays in place.
  Channel channel{7, [this](std::uint64_t, const Json& m) { messages.push_back(m); }};

  // Each call gives a fresh client that believes it is version 0.3.0 and accepts signatures of
  // `signer`. The last setting lets it talk to the plain-http loopback server; with false there,
  // the same endpoint is refused with "must use https".
  AppUpdates updates() {
    AppUpdateSettings settings{"0.3.0", signer.pubkey_setting(), true, true};
    return AppUpdates(settings, *http, opener, scratch.path());
  }
  // Publishes `installer` as version `version`, signed with `comment` as its trusted comment.
  void publish(const std::string& version, const std::string& installer, const std::string& comment,
               bool send_length = true) {
    // The signature covers exactly the bytes that are served, so a test that wants a mismatch has
    // to replace a route afterwards or write its own manifest. Publishing again replaces both
    // routes, which the loops over versions rely on.
    const corvane::testing::ByteVector bytes(installer.begin(), installer.end());
    server.route("/corvane.deb", HttpReply{200, "OK", installer, send_length, {}});
    server.route("/latest.json",
                 HttpReply{200, "OK", manifest(version, server.url("/corvane.deb"), signer.signature_header(bytes, comment))});
  }
  // The trusted comment is a tab-separated list of fields, and its version field repeats the
  // manifest's text as given: "v0.3.1" is signed as "version:v0.3.1".
  void publish(const std::string& version, const std::string& installer) {
    publish(version, installer, "timestamp:1\tversion:" + version);
  }
  std::string endpoint() const { return server.url("/latest.json"); }
};

using ProgramUpdates = Fixture;

}  // namespace

TEST(ReleaseManifest, DatesAreWrittenWithTheirOwnOffset) {
  struct Case {
    const char* in;
    const char* out;  // null: does not read
  };
  // The written form has no leading zero on the hour, at least one fraction digit, no trailing
  // zeros in the fraction, and an offset down to seconds: 08:30:00 becomes 8:30:00.0, and .250
  // becomes .25. What must not read: 29 February of a year that is not a leap year, a date alone,
  // hour 24, a missing offset, and a dot without digits.
  const Case cases[] = {
      {"2025-06-01T08:30:00Z", "2025-06-01 8:30:00.0 +00:00:00"},
      {"2025-06-01T18:05:09.250+08:00", "2025-06-01 18:05:09.25 +08:00:00"},
      {"2024-02-29t00:00:00.000000001-05:30", "2024-02-29 0:00:00.000000001 -05:30:00"},
      {"2025-02-29T00:00:00Z", nullptr},
      {"2025-06-01", nullptr},
      {"2025-06-01T24:00:00Z", nullptr},
      {"2025-06-01T08:30:00", nullptr},
      {"2025-06-01T08:30:00.Z", nullptr},
  };
  for (const auto& c : cases) {
    auto out = format_release_date(c.in);
    if (c.out == nullptr) {
      EXPECT_FALSE(out) << c.in;
    } else {
      // The fallback text turns a date that did not read into an ordinary mismatch, instead of
      // reading an empty result.
      EXPECT_EQ(out.value_or("(none)"), c.out) << c.in;
    }
  }
}

TEST(ReleaseManifest, TakesThisPlatformsEntryAndRefusesBadOnes) {
  const std::string target(release_target());
  // Both the plain entry and the one with "-deb" fit this platform. The "-deb" entry has to win
  // although the plain one is listed first.
  auto deb_first = parse_release_manifest(
      Json{{"version", "v1.2.0"},
           {"platforms", {{target, {{"url", "https://a/x"}, {"signature", "s1"}}},
                          {target + "-deb", {{"url", "https://a/y.deb"}, {"signature", "s2"}}}}}}
          .dump(),
      target);
  ASSERT_TRUE(deb_first) << deb_first.error();
  EXPECT_EQ(deb_first->version.text(), "1.2.0");
  EXPECT_EQ(deb_first->url, "https://a/y.deb");
  EXPECT_FALSE(deb_first->notes);
  EXPECT_FALSE(deb_first->date);

  struct Case {
    Json manifest;
    const char* error_part;
  };
  // The case with version 1.x also has no platforms, so it pins that the version is judged first.
  // The last case has its url and signature at the top level and no platforms at all, and the
  // error expected is the one about its date.
  const Case cases[] = {
      {Json::array(), "not a JSON object"},
      {Json{{"platforms", Json::object()}}, "`version` must be a text"},
      {Json{{"version", "1.x"}}, "invalid update manifest: version 1.x"},
      {Json{{"version", "1.0.0"}, {"platforms", {{"windows-x86_64", {{"url", "u"}, {"signature", "s"}}}}}},
       "offers nothing for"},
      {Json{{"version", "1.0.0"}, {"platforms", {{target, {{"url", "u"}}}}}}, "`signature` must be a text"},
      {Json{{"version", "1.0.0"}, {"pub_date", "yesterday"}, {"url", "u"}, {"signature", "s"}}, "RFC 3339"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_release_manifest(c.manifest.dump(), target);
    ASSERT_FALSE(parsed) << c.manifest.dump();
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
  }
}

TEST_F(ProgramUpdates, CheckOffersOnlyANewerVersion) {
  struct Case {
    const char* offered;
    const char* version;  // null: no update
  };
  // Versions are ordered as in semantic versioning, where a pre-release comes before its release:
  // 0.3.0-rc.1 is older than the running 0.3.0, while 1.0.0-beta is newer and is offered. A
  // leading v is dropped from the answer.
  const Case cases[] = {
      {"0.4.0", "0.4.0"}, {"v0.3.1", "0.3.1"}, {"0.3.0", nullptr}, {"0.2.9", nullptr}, {"0.3.0-rc.1", nullptr},
      {"1.0.0-beta", "1.0.0-beta"},
  };
  auto client = updates();
  for (const auto& c : cases) {
    publish(c.offered, "installer");
    auto info = client.check(false, endpoint());
    ASSERT_TRUE(info) << c.offered << ": " << info.error();
    if (c.version == nullptr) {
      EXPECT_TRUE(info->is_null()) << c.offered;
      // Installing applies the version rule itself, so a caller that ignores a null answer from
      // the check still gets nothing installed.
      auto install = client.install(endpoint(), channel);
      ASSERT_FALSE(install);
      EXPECT_EQ(install.error(), "no update is available");
    } else {
      // Json keeps insertion order and compares in order, so this pins the key order too.
      EXPECT_EQ(*info, (Json{{"version", c.version},
                             {"currentVersion", "0.3.0"},
                             {"notes", "Fixes"},
                             {"date", "2025-06-01 8:30:00.0 +00:00:00"}}));
    }
  }
  // Neither a check nor a refused install may fetch the package or send a progress message.
  EXPECT_EQ(server.hits("/corvane.deb"), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProgramUpdates, ManifestAnswersOtherThanOk) {
  auto client = updates();
  // A 204 is a successful answer meaning there is no update, unlike the 500 below, which is an
  // error carrying the status and its reason.
  server.route("/latest.json", HttpReply{204, "No Content", "", true, {}});
  auto none = client.check(false, endpoint());
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->is_null());

  server.route("/latest.json", HttpReply{500, "Internal Server Error", "oops", true, {}});
  auto failed = client.check(false, endpoint());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "update manifest request failed with status: 500 Internal Server Error");
}

TEST_F(ProgramUpdates, BadEndpointsFailBothCommandsWithoutARequest) {
  struct Case {
    std::string endpoint;
    const char* error;
  };
  // Each address breaks a different part of URL parsing, for instance a port above 65535 or an
  // IPv6 host without its closing bracket. Both commands must give the same text.
  const Case cases[] = {
      {"not a url", "invalid update URL: relative URL without a base"},
      {"", "invalid update URL: relative URL without a base"},
      {"https://", "invalid update URL: empty host"},
      {"https://example.test:99999/latest.json", "invalid update URL: invalid port number"},
      {"https://[::1/latest.json", "invalid update URL: invalid IPv6 address"},
  };
  auto client = updates();
  for (const auto& c : cases) {
    auto check = client.check(false, c.endpoint);
    ASSERT_FALSE(check) << c.endpoint;
    EXPECT_EQ(check.error(), c.error);
    auto install = client.install(c.endpoint, channel);
    ASSERT_FALSE(install) << c.endpoint;
    EXPECT_EQ(install.error(), c.error);
  }

  // The program itself takes https only.
  publish("0.4.0", "installer");
  // Differs from updates() only in the last setting. A newer version is published, so the scheme
  // of the endpoint is the only reason left to refuse.
  AppUpdates strict({"0.3.0", signer.pubkey_setting(), true, false}, *http, opener, scratch.path());
  auto insecure = strict.check(false, endpoint());
  ASSERT_FALSE(insecure);
  EXPECT_NE(insecure.error().find("must use https"), std::string::npos);
  EXPECT_EQ(server.total_hits(), 0);
}

TEST_F(ProgramUpdates, PortableModeNeverAsks) {
  publish("0.4.0", "installer");
  auto client = updates();
  // The malformed address would be an error in a normal check. A null answer for it shows that the
  // portable flag is looked at before the address is parsed.
  for (const std::string& endpoint : {this->endpoint(), std::string("not a url")}) {
    auto info = client.check(true, endpoint);
    ASSERT_TRUE(info) << info.error();
    EXPECT_TRUE(info->is_null());
  }
  EXPECT_EQ(server.total_hits(), 0);
}

TEST_F(ProgramUpdates, InstallReportsProgressThenStartsTheVerifiedInstaller) {
  for (bool send_length : {true, false}) {
    messages.clear();
    opener.opened.clear();
    opener.contents.clear();
    // 204817 bytes, enough to arrive in several chunks and not a round multiple of a buffer size.
    std::string installer(200 * 1024 + 17, '\0');
    // 7 has no common factor with 256, so the pattern runs through all 256 byte values, zero and
    // line breaks included, before it repeats.
    for (std::size_t i = 0; i < installer.size(); ++i) installer[i] = static_cast<char>(i * 7);
    // The signed comment says v0.4.0 where the manifest says 0.4.0; the two must count as the same
    // version.
    publish("0.4.0", installer, "timestamp:1\tversion:v0.4.0", send_length);

    // The messages and the opened file are checked straight after this, so the call may return
    // only when the download, the verification and the hand-over are done.
    auto answer = updates().install(endpoint(), channel);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(answer->is_null());

    // Four means the started and finished messages with at least two progress messages between
    // them.
    ASSERT_GE(messages.size(), 4u) << "several chunks expected";
    // Without a length from the server the total is unknown and goes out as null, not as zero.
    const Json total = send_length ? Json(installer.size()) : Json(nullptr);
    EXPECT_EQ(messages.front(), (Json{{"event", "started"}, {"data", {{"total", total}}}}));
    EXPECT_EQ(messages.back(), (Json{{"event", "finished"}}));
    std::uint64_t last = 0;
    // Skips the first and the last message. The counts in between are running totals, not chunk
    // sizes: each must exceed the one before, and the last must equal the installer's size.
    for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
      ASSERT_EQ(messages[i]["event"], "progress") << messages[i].dump();
      const auto downloaded = messages[i]["data"]["downloaded"].get<std::uint64_t>();
      EXPECT_GT(downloaded, last);
      last = downloaded;
    }
    EXPECT_EQ(last, installer.size());

    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].filename(), "corvane_0.4.0.deb");
    EXPECT_EQ(opener.contents[0], installer);
    // The installer's folder must be open to its owner alone (0700), so that other users of the
    // machine cannot swap the file between its verification and its opening.
    EXPECT_EQ(std::filesystem::status(opener.opened[0].parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
  }
}

TEST_F(ProgramUpdates, EmptyDownloadSendsOnlyFinished) {
  publish("0.4.0", "");
  auto answer = updates().install(endpoint(), channel);
  ASSERT_TRUE(answer) << answer.error();
  // The finished message can come alone, so a receiver must not depend on having seen a started
  // message first.
  EXPECT_EQ(messages, (std::vector<Json>{Json{{"event", "finished"}}}));
  EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(ProgramUpdates, FailedDownloadNamesTheStatus) {
  publish("0.4.0", "installer");
  // Replaces only the package's route. The manifest stays good, so the failure comes from the
  // download, and it must come before any message is sent.
  server.route("/corvane.deb", HttpReply{404, "Not Found", "gone", true, {}});
  auto answer = updates().install(endpoint(), channel);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Download request failed with status: 404 Not Found");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(ProgramUpdates, NoInstallerStartsWithoutAGoodSignature) {
  const std::string installer = "the real installer";
  const corvane::testing::ByteVector bytes(installer.begin(), installer.end());
  const corvane::testing::ByteVector other{'x'};
  corvane::testing::TestSigner stranger;
  struct Case {
    const char* name;
    std::string signature;
    const char* error;
  };
  // Two cases need more than a check of the file. In "comment replaced" the text is changed after
  // signing to the version on offer, so only a signature over the comment itself exposes it. In
  // "other version" everything is validly signed, but for 0.4.1, which keeps a genuine package
  // from being passed off as another release.
  const Case cases[] = {
      {"other key", stranger.signature_header(bytes, "version:0.4.0"), "the update's signature is invalid"},
      {"other bytes", signer.signature_header(other, "version:0.4.0"), "the update's signature is invalid"},
      {"flipped byte", signer.signature_header(bytes, "version:0.4.0", true, {true, std::nullopt}),
       "the update's signature is invalid"},
      {"comment replaced", signer.signature_header(bytes, "version:0.3.9", true, {false, "version:0.4.0"}),
       "the update's signature is invalid"},
      {"other version", signer.signature_header(bytes, "timestamp:1\tversion:0.4.1"),
       "the update was signed for 0.4.1, not 0.4.0"},
      {"no version", signer.signature_header(bytes, "timestamp:1\tfile:corvane.deb"),
       "the update's signature names no version"},
      {"empty", "", "invalid minisign signature"},
      {"not a signature", corvane::testing::base64("hello"), ""},
  };
  for (const auto& c : cases) {
    server.route("/corvane.deb", HttpReply{200, "OK", installer, true, {}});
    server.route("/latest.json", HttpReply{200, "OK", manifest("0.4.0", server.url("/corvane.deb"), c.signature)});
    auto answer = updates().install(endpoint(), channel);
    ASSERT_FALSE(answer) << c.name;
    EXPECT_NE(answer.error().find(c.error), std::string::npos) << c.name << ": " << answer.error();
  }
  EXPECT_TRUE(opener.opened.empty());
  // Nothing unverified is left where it could be opened.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// The commands read the portable flag from the store the program started with.
TEST_F(ProgramUpdates, CommandsTakeThePortableFlagFromTheStore) {
  publish("0.4.0", "installer");
  for (bool portable : {true, false}) {
    auto app_updates = std::make_shared<AppUpdates>(AppUpdateSettings{"0.3.0", signer.pubkey_setting(), true, true},
                                                    *http, opener, scratch.path());
    WebUpdateCommands commands(WebUpdates::load(std::nullopt, portable), "0.3.0", signer.pubkey_setting(), app_updates);
    auto info = commands.app_update_check(endpoint());
    ASSERT_TRUE(info) << info.error();
    // With the flag set the answer is null; without it, 0.4.0 is newer than 0.3.0 and an offer
    // comes back.
    EXPECT_EQ(info->is_null(), portable);
  }
  // One request for the two rounds: the portable round asked for nothing.
  EXPECT_EQ(server.hits("/latest.json"), 1);
}
