#pragma once
// Opens a file for writing at a path the file scope answered, so that nothing changed on disk
// since the check can lead the write elsewhere.

#include <string>

#include "framework/unique_fd.hpp"
#include "platform/result.hpp"

namespace corvane {

struct WritableFile {
  UniqueFd file;
  UniqueFd folder;   // the folder that holds it
  std::string name;  // its name in that folder
};

// `path` is absolute and its folders are no links (FileScope::check resolved them). Each folder
// is opened from the top, one at a time, never through a link: a folder swapped for a link
// after the check is refused, not followed. The file itself must be a regular file: never a
// link, a FIFO or a device. `create_new` fails when it exists, otherwise it is truncated.
// Errors name `shown`.
Result<WritableFile> open_writable(const std::string& path, bool create_new, const std::string& shown);

}  // namespace corvane
