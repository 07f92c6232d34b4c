/*
 * Chooses where the program keeps its data. A portable.txt beside the executable decides first and
 * puts everything under that folder; otherwise the store goes under the user's data folder, or,
 * without one, under a private temporary folder. When that folder is refused too, store_root stays
 * empty, and callers must cope with having no store.
 */
#include "lib/folders.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace corvane {

bool is_portable(const std::optional<std::filesystem::path>& executable) {
  if (!executable || !executable->has_parent_path()) return false;
  std::error_code error;
  // status() follows links; a folder or a failed read means not portable.
  return std::filesystem::is_regular_file(std::filesystem::status(executable->parent_path() / "portable.txt", error));
}

std::optional<std::filesystem::path> private_temp_folder(const std::filesystem::path& temp_dir,
                                                         std::string_view identifier) {
  const std::filesystem::path folder = temp_dir / std::string(identifier);
  ::mkdir(folder.c_str(), 0700);  // fails harmlessly when it exists; checked below either way
  struct stat info{};
  // lstat looks at the entry itself, so a link planted under this name fails the folder test below
  // instead of being followed.
  if (::lstat(folder.c_str(), &info) != 0) return std::nullopt;
  // The mask 07777 also covers the setuid, setgid and sticky bits, so a folder with mode 01700 is
  // refused just like one with 0755.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) return std::nullopt;
  return folder;
}

Folders decide_folders(const std::optional<std::filesystem::path>& executable,
                       const std::optional<std::filesystem::path>& user_data_dir,
                       const std::filesystem::path& temp_dir, std::string_view identifier) {
  Folders folders;
  if (is_portable(executable)) {
    folders.portable = true;
    folders.data_dir = executable->parent_path() / "data";
    // data_dir was set on the line before, so the dereference holds; outside portable mode it
    // stays empty.
    folders.store_root = *folders.data_dir / "web-updates";
    return folders;
  }
  if (user_data_dir) {
    folders.store_root = *user_data_dir / std::string(identifier) / "web-updates";
  } else if (auto base = private_temp_folder(temp_dir, identifier)) {
    folders.store_root = *base / "web-updates";
  }
  return folders;
}

}  // namespace corvane
