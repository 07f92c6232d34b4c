/*
 * Checks where the application keeps its data and its store of web updates. A portable.txt beside
 * the executable moves both into a data folder there. Otherwise the store goes into the user's
 * data folder, or, if there is none, into a private folder under the temporary one. If that
 * private folder cannot be accepted, there is no store. Every case works in new directories, so
 * nothing carries over between cases.
 */
#include "lib/folders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using corvane::Folders;

namespace {

constexpr const char* kId = "com.vorn.corvane";

// Owns a new directory and deletes it with its contents at the end of the scope.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in this string, so it needs a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Opening the stream already creates the file, which stays empty.
void touch(const fs::path& file) { std::ofstream(file).flush(); }

struct Case {
  const char* name;
  // Prepares <exe dir>; answers the executable path handed to start-up.
  std::function<std::optional<fs::path>(const fs::path& exe_dir)> prepare;
  // When false, decide_folders receives no user data folder.
  bool user_data_available;
  bool portable;
};

}  // namespace

TEST(Folders, PortableDecisionAndFolders) {
  // The marker counts if it is a regular file once links are followed; its contents do not matter.
  // A folder or a dangling link of that name leaves the application non-portable.
  const std::vector<Case> cases = {
      {"no portable.txt", [](const fs::path& d) { return d / "corvane"; }, true, false},
      {"empty regular file",
       [](const fs::path& d) {
         touch(d / "portable.txt");
         return d / "corvane";
       },
       true, true},
      {"folder named portable.txt",
       [](const fs::path& d) {
         fs::create_directory(d / "portable.txt");
         return d / "corvane";
       },
       true, false},
      {"link to a file",
       [](const fs::path& d) {
         touch(d / "elsewhere.txt");
         fs::create_symlink(d / "elsewhere.txt", d / "portable.txt");
         return d / "corvane";
       },
       true, true},
      {"dangling link",
       [](const fs::path& d) {
         fs::create_symlink(d / "missing.txt", d / "portable.txt");
         return d / "corvane";
       },
       true, false},
      {"no executable path",
       [](const fs::path& d) {
         // The marker is there, but without the executable's path nothing tells where to look for
         // it.
         touch(d / "portable.txt");
         return std::nullopt;
       },
       true, false},
      {"portable, no data folder",
       [](const fs::path& d) {
         // A portable start does not depend on a user data folder.
         touch(d / "portable.txt");
         return d / "corvane";
       },
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir exe_dir, data_home, tmp;
    const auto executable = c.prepare(exe_dir.path());
    const auto user_data = c.user_data_available ? std::optional(data_home.path()) : std::nullopt;
    const Folders folders = corvane::decide_folders(executable, user_data, tmp.path(), kId);
    EXPECT_EQ(folders.portable, c.portable);
    if (c.portable) {
      EXPECT_EQ(folders.data_dir, exe_dir.path() / "data");
      EXPECT_EQ(folders.store_root, exe_dir.path() / "data" / "web-updates");
    } else {
      // data_dir is set only for a portable start. The non-portable rows all have a user data
      // folder, so the store is expected there and never in tmp.
      EXPECT_EQ(folders.data_dir, std::nullopt);
      EXPECT_EQ(folders.store_root, data_home.path() / kId / "web-updates");
    }
    // Deciding creates nothing beside the executable or in the data folder.
    EXPECT_FALSE(fs::exists(exe_dir.path() / "data"));
    EXPECT_TRUE(fs::is_empty(data_home.path()));
  }
}

TEST(Folders, NoDataFolderFallsBackToPrivateTempFolder) {
  TempDir exe_dir, tmp;
  // Unlike the decisions above, this one creates a folder, because the temporary folder is shared
  // between users.
  const Folders folders = corvane::decide_folders(exe_dir.path() / "corvane", std::nullopt, tmp.path(), kId);
  EXPECT_FALSE(folders.portable);
  EXPECT_EQ(folders.store_root, tmp.path() / kId / "web-updates");
  struct stat info{};
  // lstat does not follow a link, so this shows a real directory at that name.
  ASSERT_EQ(::lstat((tmp.path() / kId).c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask includes the set-id and sticky bits, so the mode must be exactly 0700.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // A second start accepts the folder it made.
  EXPECT_EQ(corvane::decide_folders(exe_dir.path() / "corvane", std::nullopt, tmp.path(), kId).store_root,
            tmp.path() / kId / "web-updates");
}

TEST(Folders, PlantedTempFolderMeansNoStore) {
  struct Planted {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& tmp)> plant;
  };
  // Each row puts something at the private folder's name before the start. It must be refused, not
  // repaired or used.
  const std::vector<Planted> cases = {
      {"a link to another folder",
       [](const fs::path& folder, const fs::path& tmp) {
         fs::create_directory(tmp / "theirs");
         ::chmod((tmp / "theirs").c_str(), 0700);
         // The target is a real folder with mode 0700, so only the link itself can be the reason
         // for refusal.
         fs::create_directory_symlink(tmp / "theirs", folder);
       }},
      {"a folder others may write to",
       [](const fs::path& folder, const fs::path&) {
         // The umask limits the mode that create_directory gives, so chmod sets it afterwards.
         fs::create_directory(folder);
         ::chmod(folder.c_str(), 0777);
       }},
      {"a folder others may read",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder);
         ::chmod(folder.c_str(), 0755);
       }},
      {"a file", [](const fs::path& folder, const fs::path&) { touch(folder); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir exe_dir, tmp;
    // This must be the very path that decide_folders derives from the temporary folder and the id.
    c.plant(tmp.path() / kId, tmp.path());
    const Folders folders = corvane::decide_folders(exe_dir.path() / "corvane", std::nullopt, tmp.path(), kId);
    EXPECT_EQ(folders.store_root, std::nullopt);
  }
}

TEST(Folders, TempFolderOfAnotherUserMeansNoStore) {
  // Only root can give a folder away to another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder owned by another user";
  TempDir exe_dir, tmp;
  const fs::path folder = tmp.path() / kId;
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  // The mode is the one an accepted folder has, which leaves the owner as the only reason to
  // refuse it.
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_EQ(corvane::decide_folders(exe_dir.path() / "corvane", std::nullopt, tmp.path(), kId).store_root,
            std::nullopt);
}
