/*
 * Stages a file's new content in the target's folder and gives it the target's name in one step at
 * the end. `open` walks to the folder by descriptors, checks what stands under the name and
 * creates the staged file; the caller writes to `fd()` and then calls `commit`. An empty `temp_`
 * means the file has no name yet, a filled one means a name that `abandon` must remove. Both ways
 * of creating the file meet in `commit`, which works relative to the folder's descriptor.
 */
#include "framework/writable_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace corvane {

namespace {

// Reads errno, so it belongs directly after the call that failed.
Error os_error(std::string_view what, const std::string& path) {
  return fail(std::string(what) + " " + path + ": " + std::strerror(errno));
}

int open_retrying(int at, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::openat(at, name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Short, so that it fits beside any name the folder can hold; hidden, so that a program killed
// mid-write leaves nothing that looks like the file.
std::string temporary_name() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char text[32];
  // Nine characters, 12 hex digits for the 48 random bits and five more make 26, which fits the
  // buffer with its final zero.
  std::snprintf(text, sizeof text, ".corvane-%012llx.part",
                static_cast<unsigned long long>(random() & 0xffffffffffffULL));
  return text;
}

// A new hidden file in the folder; its name goes to `name`.
UniqueFd create_temporary(int folder, std::string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = temporary_name();
    UniqueFd fd(open_retrying(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    // Only a name already taken is worth another try; any other error goes back with errno for the
    // caller to report.
    if (fd || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

}  // namespace

Result<StagedFile> StagedFile::open(const std::string& path, bool create_new, const std::string& shown) {
  // Refuses an empty path, "/" itself and a trailing slash, none of which leaves a file name.
  if (path.size() < 2 || path.front() != '/' || path.back() == '/') return fail("cannot open " + shown);
  StagedFile out;
  out.shown_ = shown;
  out.create_new_ = create_new;
  out.folder_ = UniqueFd(open_retrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!out.folder_) return os_error("cannot open", shown);
  std::size_t at = 1;
  // For "/srv/docs/a.txt" the loop opens "srv", then "docs" inside it, and leaves "a.txt" as the
  // name. A doubled slash gives an empty part, which is skipped.
  for (auto slash = path.find('/', at); slash != std::string::npos; slash = path.find('/', at)) {
    const std::string part = path.substr(at, slash - at);
    at = slash + 1;
    if (part.empty()) continue;
    out.folder_ = UniqueFd(open_retrying(out.folder_.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.folder_) return os_error("cannot open", shown);
  }
  out.name_ = path.substr(at);

  struct stat existing {};
  // The link itself is examined, not its target, so the regular-file test below refuses it.
  const bool exists = ::fstatat(out.folder_.get(), out.name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return os_error("cannot open", shown);
  if (exists && create_new) return fail("file exists: " + shown);
  if (exists && !S_ISREG(existing.st_mode)) return fail("not a regular file: " + shown);

  // O_EXCL must stay out of these flags: with O_TMPFILE it would forbid the later linkat that
  // names the file.
  out.file_ = UniqueFd(open_retrying(out.folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
  if (!out.file_ && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    out.file_ = create_temporary(out.folder_.get(), out.temp_);
  if (!out.file_) return os_error("cannot open", shown);
  // A replaced file keeps its permissions.
  if (exists) (void)::fchmod(out.file_.get(), existing.st_mode & 07777);
  return out;
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    abandon();
    file_ = std::move(other.file_);
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    // A plain move may leave text in the source string; the exchange makes sure the source's
    // destructor has no name to unlink.
    temp_ = std::exchange(other.temp_, {});
    shown_ = std::move(other.shown_);
    create_new_ = other.create_new_;
  }
  return *this;
}

StagedFile::~StagedFile() { abandon(); }

void StagedFile::abandon() {
  // Only a named temporary needs unlinking; a nameless file disappears when its descriptor closes.
  if (!temp_.empty() && folder_) ::unlinkat(folder_.get(), temp_.c_str(), 0);
  temp_.clear();
  file_.reset();
}

Result<void> StagedFile::commit() {
  if (!file_) return fail("cannot write " + shown_);
  const int folder = folder_.get();
  if (temp_.empty()) {
    // A nameless file gets its first name through its descriptor; a name already taken stays as it was.
    const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
    if (create_new_) {
      if (::linkat(AT_FDCWD, self.c_str(), folder, name_.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno == EEXIST ? fail("file exists: " + shown_) : os_error("cannot write", shown_);
      file_.reset();
      return {};
    }
    // linkat cannot replace an existing name, so a nameless file first gets a hidden one, which
    // the rename below then puts over the target.
    for (int attempt = 0; attempt < 16 && temp_.empty(); ++attempt) {
      std::string name = temporary_name();
      if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) temp_ = name;
      else if (errno != EEXIST) break;
    }
    if (temp_.empty()) return os_error("cannot write", shown_);
  }
  // Closing can report a delayed write error, so it comes before the rename, while the old file is
  // still in place. On failure `temp_` stays set and the destructor removes the temporary.
  if (::close(file_.release()) != 0) return os_error("cannot write", shown_);
  if (create_new_) {
    int moved = ::renameat2(folder, temp_.c_str(), folder, name_.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {  // a file system that cannot rename without replacing
      moved = ::linkat(folder, temp_.c_str(), folder, name_.c_str(), 0);
      if (moved == 0) ::unlinkat(folder, temp_.c_str(), 0);
    }
    if (moved != 0) return errno == EEXIST ? fail("file exists: " + shown_) : os_error("cannot write", shown_);
  } else if (::renameat(folder, temp_.c_str(), folder, name_.c_str()) != 0) {
    return os_error("cannot write", shown_);
  }
  // The temporary name is gone now; clearing it keeps `abandon` from unlinking anything.
  temp_.clear();
  return {};
}

}  // namespace corvane
