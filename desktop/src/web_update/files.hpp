#pragma once
// The few file operations the store, the installer and the overlay share.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// A regular file, links followed (a folder does not count).
bool regular_file_exists(const std::filesystem::path& path);

// The whole content of a regular file (links followed); nothing on any failure.
std::optional<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& file);

// The whole content of the regular file at `parts` (plain names) below `folder`, with no link
// followed below it: a link anywhere on the way, or as the file itself, answers nothing, as
// does any other failure. `folder` itself is opened as named.
std::optional<std::vector<std::uint8_t>> read_regular_file_beneath(const std::filesystem::path& folder,
                                                                   const std::vector<std::string>& parts);

// Removes a folder with everything in it; a failure is ignored (the next prune tries again).
void remove_tree_quietly(const std::filesystem::path& path);

// The system's text for an error number: "No such file or directory (os error 2)".
std::string system_message(int code);

}  // namespace corvane
