#pragma once
// Portable mode and the folders the program keeps its data in.

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvane {

struct Folders {
  bool portable = false;
  // <executable folder>/data, only in portable mode.
  std::optional<std::filesystem::path> data_dir;
  // The web-bundle store; nothing when no safe place exists.
  std::optional<std::filesystem::path> store_root;
};

// Portable when <executable folder>/portable.txt is a regular file, links followed.
bool is_portable(const std::optional<std::filesystem::path>& executable);

// `user_data_dir` is the XDG data folder (nothing when unavailable); then the store lies in a
// private folder under `temp_dir` (see private_temp_folder), or nowhere.
Folders decide_folders(const std::optional<std::filesystem::path>& executable,
                       const std::optional<std::filesystem::path>& user_data_dir,
                       const std::filesystem::path& temp_dir, std::string_view identifier);

// <temp_dir>/<identifier>, made with mode 0700 when missing, and used only when it is a real
// folder (not a link) owned by this user with mode 0700: another local user could otherwise
// plant the folder whose files the program serves as its interface.
std::optional<std::filesystem::path> private_temp_folder(const std::filesystem::path& temp_dir,
                                                         std::string_view identifier);

}  // namespace corvane
