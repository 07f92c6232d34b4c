/*
 * Runs the web-update store against real folders in a scratch directory. A test lays out bundle
 * folders and usually a state.json, calls WebUpdates::load or one of the commands, then compares
 * the in-memory snapshot, the saved file and the folders left on disk. The expectations rest on an
 * embedded web version of 0.13.0 and a native_api of 2, so a change to either shifts which bundles
 * count as valid or newer. Rollback messages go to stderr, which is captured around the load that
 * should print them.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/bundle_fixture.hpp"
#include "web_update/commands.hpp"
#include "web_update/web_updates.hpp"

namespace fs = std::filesystem;
using corvane::StateFile;
using corvane::WebUpdates;
using corvane::testing::read_file;
using corvane::testing::ScratchDir;
using corvane::testing::write_file;

namespace {

// An installed bundle's folder as the installer leaves it.
void make_bundle(const fs::path& root, const std::string& folder, const std::string& meta_version, unsigned native_api = 2) {
  write_file(root / folder / "index.html", "<!doctype html>");
  // The folder name and the version inside the meta file are separate arguments so that a case can
  // make them disagree.
  write_file(root / folder / ".corvane-bundle.json",
             R"({"version":")" + meta_version + R"(","native_api":)" + std::to_string(native_api) + "}");
}

// Going through StateFile::serialise keeps the arranged file in the same format that load parses.
void write_state(const fs::path& root, const StateFile& state) { write_file(root / "state.json", state.serialise()); }

// Lists directories only, so state.json and its temporary file never show up. The names are sorted
// because directory_iterator gives no fixed order. It throws when the root does not exist, so
// calling it also proves that the store folder is there.
std::vector<std::string> folders_in(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The arguments follow the field order of StateFile, which is filled by position: active,
// confirmed, launches, staged, bad.
StateFile state(std::optional<std::string> active, bool confirmed, std::uint32_t launches,
                std::optional<std::string> staged = std::nullopt, std::vector<std::string> bad = {}) {
  return StateFile{std::move(active), confirmed, launches, std::move(staged), std::move(bad)};
}

}  // namespace

// Each row runs load exactly once on a fresh store and checks what became of the state, the
// folders and stderr.
TEST(WebUpdatesLoad, Transitions) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> arrange;
    StateFile before;
    StateFile after;
    std::vector<std::string> folders_after;
    // Empty by default, so a row that gives no text also asserts that load printed nothing.
    std::string stderr_text = "";
  };
  // Builds the arrange step for a single bundle. An empty meta means that the meta file names the
  // same version as the folder. The inner lambda captures by value because the outer parameters
  // are gone by the time a case runs.
  const auto bundle = [](std::string folder, std::string meta = "", unsigned api = 2) {
    return [=](const fs::path& root) { make_bundle(root, folder, meta.empty() ? folder : meta, api); };
  };
  // Each row gives the state before, then the state after. In the rollback row the version is
  // already in the bad list and ends up there twice, since load appends it without looking for a
  // duplicate. In the invalid staged row promotion comes first: 0.15.0 replaces the unconfirmed
  // 0.14.0, fails the native_api check and is dropped, so neither version is marked bad and
  // nothing is printed.
  const std::vector<Case> cases = {
      {"staged promoted, counted once; the old active pruned",
       [](const fs::path& root) {
         // Both bundles are valid, so promotion alone decides: 0.15.0 turns active with one launch
         // counted, and the 0.14.0 folder goes because the new state no longer names it.
         make_bundle(root, "0.14.0", "0.14.0");
         make_bundle(root, "0.15.0", "0.15.0");
       },
       state("0.14.0", true, 0, "0.15.0", {"0.13.1"}), state("0.15.0", false, 1, std::nullopt, {"0.13.1"}), {"0.15.0"}},
      {"confirmed bundle stays, uncounted", bundle("0.14.0"), state("0.14.0", true, 0), state("0.14.0", true, 0),
       {"0.14.0"}},
      {"confirmed bundle with a stale count is never rolled back", bundle("0.14.0"), state("0.14.0", true, 7),
       state("0.14.0", true, 7), {"0.14.0"}},
      {"applied and never confirmed: rolled back", bundle("0.14.0"), state("0.14.0", false, 1, std::nullopt, {"0.14.0"}),
       state(std::nullopt, false, 0, std::nullopt, {"0.14.0", "0.14.0"}), {},
       "web update 0.14.0 did not start; rolling back\n"},
      {"equal to the embedded version: dropped", bundle("0.13.0"), state("0.13.0", false, 0), state(std::nullopt, false, 0),
       {}},
      {"older than the embedded version: dropped", bundle("0.12.9"), state("0.12.9", true, 0),
       state(std::nullopt, false, 0), {}},
      {"not a semantic version: dropped", bundle("latest"), state("latest", true, 0), state(std::nullopt, false, 0), {}},
      {"meta file missing: dropped", [](const fs::path& root) { write_file(root / "0.14.0" / "index.html", "x"); },
       state("0.14.0", true, 0), state(std::nullopt, false, 0), {}},
      {"meta naming another version: dropped", bundle("0.14.0", "0.14.1"), state("0.14.0", true, 0),
       state(std::nullopt, false, 0), {}},
      {"another native_api: dropped", bundle("0.14.0", "", 3), state("0.14.0", true, 0), state(std::nullopt, false, 0),
       {}},
      {"a folder where index.html should be: dropped",
       [](const fs::path& root) {
         make_bundle(root, "0.14.0", "0.14.0");
         // Something named index.html still exists afterwards, so this row fails if load checks
         // only for existence and not for a regular file.
         fs::remove(root / "0.14.0" / "index.html");
         fs::create_directories(root / "0.14.0" / "index.html");
       },
       state("0.14.0", true, 0), state(std::nullopt, false, 0), {}},
      {"invalid staged bundle: dropped without a mark even when unconfirmed", bundle("0.15.0", "", 3),
       state("0.14.0", false, 1, "0.15.0"), state(std::nullopt, false, 0), {}},
      {"leftovers pruned, the staged folder kept",
       [](const fs::path& root) {
         make_bundle(root, "0.14.0", "0.14.0");
         // The nested folder makes pruning prove that it removes whole trees, not just empty
         // directories.
         fs::create_directories(root / "0.15.0.partial" / "assets");
         fs::create_directories(root / "stray");
         write_file(root / "state.json.tmp", "{");
       },
       state("0.14.0", true, 0), state("0.14.0", true, 0), {"0.14.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path root = scratch.path() / "store";
    c.arrange(root);
    // Written after the arrange step, so the state always comes from the row and never from its
    // bundle setup.
    write_state(root, c.before);
    ::testing::internal::CaptureStderr();
    auto updates = WebUpdates::load(root, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderr_text);
    // The snapshot and the file are checked separately, because a load that changed only one of
    // them would behave differently at the next start.
    EXPECT_EQ(updates->snapshot(), c.after);
    EXPECT_EQ(StateFile::parse(read_file(root / "state.json")), c.after);
    EXPECT_EQ(folders_in(root), c.folders_after);
    EXPECT_EQ(updates->active_dir()->get(),
              c.after.active ? std::optional<fs::path>(root / *c.after.active) : std::nullopt);
    // The temporary file may be gone or may still hold the leftover "{" from the arrange step.
    // Other content would come from a save that never replaced state.json.
    if (fs::exists(root / "state.json.tmp")) EXPECT_EQ(read_file(root / "state.json.tmp"), "{");
  }
}

TEST(WebUpdatesLoad, FirstStartAndUnreadableStateGiveTheEmptyState) {
  // The row with launches missing is otherwise valid JSON with a confirmed bundle. One absent key
  // still discards the whole state, the bad list included.
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"no store folder", std::nullopt},
      {"launches missing", R"({"active":"0.14.0","confirmed":true,"staged":null,"bad":["0.13.5"]})"},
      {"not JSON", "garbage"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    ScratchDir scratch;
    // Two levels are missing in the first row, so load has to create the parent folder as well.
    const fs::path root = scratch.path() / "a" / "store";
    if (text) {
      // The bundle itself is valid, so its removal can only come from the state being unreadable.
      make_bundle(root, "0.14.0", "0.14.0");
      write_file(root / "state.json", *text);
    }
    auto updates = WebUpdates::load(root, true);
    EXPECT_TRUE(updates->portable());
    EXPECT_EQ(updates->snapshot(), StateFile{});
    // Compares the exact text: load replaces an unreadable file, or creates a missing one, with
    // the serialised empty state.
    EXPECT_EQ(read_file(root / "state.json"), StateFile{}.serialise());
    EXPECT_EQ(folders_in(root), std::vector<std::string>{});
    EXPECT_EQ(updates->active_dir()->get(), std::nullopt);
    EXPECT_EQ(updates->current_web_version(), "0.13.0");
  }
}

TEST(WebUpdatesLoad, TwoStartsWithoutConfirmRollBackTheSecond) {
  ScratchDir scratch;
  const fs::path root = scratch.path();
  make_bundle(root, "0.14.0", "0.14.0");
  write_state(root, state(std::nullopt, false, 0, "0.14.0"));
  // The first load promotes the staged bundle and counts launch 1. The returned object is
  // discarded, so the second load can learn of that launch only from state.json.
  EXPECT_EQ(WebUpdates::load(root, false)->snapshot(), state("0.14.0", false, 1));
  ::testing::internal::CaptureStderr();
  auto second = WebUpdates::load(root, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "web update 0.14.0 did not start; rolling back\n");
  EXPECT_EQ(second->snapshot(), state(std::nullopt, false, 0, std::nullopt, {"0.14.0"}));
  // A rolled-back bundle loses its folder in the same load that marks it bad.
  EXPECT_FALSE(fs::exists(root / "0.14.0"));
}

TEST(WebUpdatesLoad, WithoutAStoreNothingIsTouched) {
  auto updates = WebUpdates::load(std::nullopt, false);
  EXPECT_EQ(updates->snapshot(), StateFile{});
  // Without a root, save and prune have nothing to work on. The test only needs both calls to
  // return normally.
  updates->save();
  updates->prune();
  EXPECT_EQ(updates->active_dir()->get(), std::nullopt);
}

TEST(WebUpdatesSave, AnUnwritableStoreKeepsTheOldFile) {
  ScratchDir scratch;
  const fs::path root = scratch.path();
  auto updates = WebUpdates::load(root, false);
  const std::string before = read_file(root / "state.json");
  // The temporary file cannot be made: a folder stands in its place.
  fs::create_directories(root / "state.json.tmp");
  write_file(root / "0.14.0" / "index.html", "x");
  // Staging takes effect in memory although the save fails, so the snapshot and the file differ
  // from here on.
  updates->stage("0.14.0");
  EXPECT_EQ(read_file(root / "state.json"), before);
  EXPECT_EQ(updates->snapshot().staged, "0.14.0");
}

TEST(WebUpdateCommands, StatusApplyConfirmReset) {
  ScratchDir scratch;
  const fs::path root = scratch.path();
  make_bundle(root, "0.14.0", "0.14.0");
  make_bundle(root, "0.15.0", "0.15.0");
  // The bad entry is there to show that apply, confirm and reset all carry it along.
  write_state(root, state("0.14.0", true, 0, std::nullopt, {"0.13.5"}));
  auto updates = WebUpdates::load(root, true);

  // The text itself: the page gets the keys in this order.
  EXPECT_EQ(corvane::web_update_status(*updates, "0.3.0").dump(),
            R"({"appVersion":"0.3.0","nativeApi":2,"embeddedWebVersion":"0.13.0",)"
            R"("webVersion":"0.14.0","fromUpdate":true,"staged":null,"dev":false,"portable":true})");

  // With nothing staged, apply reports an error and does not switch bundles.
  auto nothing = corvane::web_update_apply(*updates);
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "no update is staged");

  // Confirming a confirmed bundle writes nothing.
  fs::remove(root / "state.json");
  ASSERT_TRUE(corvane::web_update_confirm(*updates));
  EXPECT_FALSE(fs::exists(root / "state.json"));

  // Made again because the load above pruned it: 0.15.0 was neither active nor staged then.
  make_bundle(root, "0.15.0", "0.15.0");
  updates->stage("0.15.0");
  EXPECT_EQ(corvane::web_update_status(*updates, "0.3.0")["staged"], "0.15.0");
  // Staging alone does not change the version in use; that waits for apply or the next load.
  EXPECT_EQ(corvane::web_update_status(*updates, "0.3.0")["webVersion"], "0.14.0");

  auto applied = corvane::web_update_apply(*updates);
  ASSERT_TRUE(applied);
  EXPECT_TRUE(applied->is_null());
  // Apply counts the first launch itself, leaving the bundle unconfirmed with a count of 1, just
  // as a promotion during load does.
  EXPECT_EQ(updates->snapshot(), state("0.15.0", false, 1, std::nullopt, {"0.13.5"}));
  EXPECT_EQ(updates->active_dir()->get(), root / "0.15.0");
  EXPECT_TRUE(fs::exists(root / "0.14.0"));  // no prune on apply
  // The first apply used up the staged version, so a second one has nothing to take.
  EXPECT_FALSE(corvane::web_update_apply(*updates));

  ASSERT_TRUE(corvane::web_update_confirm(*updates));
  // Confirming sets the count from 1 back to 0 and saves at once, which is what spares the bundle
  // from rollback at the next load.
  EXPECT_EQ(StateFile::parse(read_file(root / "state.json")), state("0.15.0", true, 0, std::nullopt, {"0.13.5"}));

  make_bundle(root, "0.16.0", "0.16.0");
  updates->stage("0.16.0");
  ASSERT_TRUE(corvane::web_update_reset(*updates));
  // Reset clears both the active and the staged version but keeps the bad list. Its pruning also
  // takes the 0.14.0 folder that apply had left behind.
  EXPECT_EQ(updates->snapshot(), state(std::nullopt, false, 0, std::nullopt, {"0.13.5"}));
  EXPECT_EQ(StateFile::parse(read_file(root / "state.json")), updates->snapshot());
  EXPECT_EQ(updates->active_dir()->get(), std::nullopt);
  EXPECT_EQ(folders_in(root), std::vector<std::string>{});

  // With no active bundle, confirm changes nothing.
  fs::remove(root / "state.json");
  ASSERT_TRUE(corvane::web_update_confirm(*updates));
  EXPECT_FALSE(fs::exists(root / "state.json"));
}

// One load is enough for a rollback here, because apply has already counted launch 1. A bundle
// promoted by load needs a second load.
TEST(WebUpdateCommands, AppliedThenRestartedWithoutConfirmIsRolledBack) {
  ScratchDir scratch;
  const fs::path root = scratch.path();
  auto updates = WebUpdates::load(root, false);
  make_bundle(root, "0.14.0", "0.14.0");
  updates->stage("0.14.0");
  ASSERT_TRUE(corvane::web_update_apply(*updates));
  ::testing::internal::CaptureStderr();
  auto next = WebUpdates::load(root, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "web update 0.14.0 did not start; rolling back\n");
  EXPECT_EQ(next->snapshot().bad, std::vector<std::string>{"0.14.0"});
  EXPECT_EQ(next->active_dir()->get(), std::nullopt);
}
