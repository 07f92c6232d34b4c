#pragma once
// Writes a file at a path the file scope answered, so that nothing changed on disk since the
// check can lead the write elsewhere, and so that the file appears under its name only whole.

#include <string>

#include "framework/unique_fd.hpp"
#include "platform/result.hpp"

namespace corvane {

// The bytes go to a file without a name in the target's folder (a hidden temporary one where the
// file system has no nameless files) and reach the target's name only by `commit`: a write that
// fails midway leaves nothing under the name, and a file being replaced stays as it was until the
// new one is complete. Dropped without a commit, the file is gone.
class StagedFile {
 public:
  // `path` is absolute and its folders are no links (FileScope::check resolved them). Each folder
  // is opened from the top, one at a time, never through a link: a folder swapped for a link
  // after the check is refused, not followed. An existing file of that name must be a regular
  // file: never a link, a FIFO or a device. `create_new` fails when it exists (and again at the
  // commit, should it appear meanwhile). Errors name `shown`.
  static Result<StagedFile> open(const std::string& path, bool create_new, const std::string& shown);

  StagedFile(StagedFile&&) noexcept = default;
  StagedFile& operator=(StagedFile&&) noexcept;
  ~StagedFile();

  int fd() const { return file_.get(); }
  // Puts the written file under its name; afterwards the object holds nothing.
  Result<void> commit();

 private:
  StagedFile() = default;
  void abandon();

  UniqueFd file_;
  UniqueFd folder_;     // the folder that holds it
  std::string name_;    // its name in that folder
  std::string temp_;    // the hidden temporary name, or empty for a nameless file
  std::string shown_;
  bool create_new_ = false;
};

}  // namespace corvane
