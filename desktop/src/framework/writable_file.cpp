#include "framework/writable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace corvane {

namespace {

Error os_error(std::string_view what, const std::string& path) {
  return fail(std::string(what) + " " + path + ": " + std::strerror(errno));
}

int open_retrying(int at, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::openat(at, name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

Result<WritableFile> open_writable(const std::string& path, bool create_new, const std::string& shown) {
  if (path.size() < 2 || path.front() != '/' || path.back() == '/') return fail("cannot open " + shown);
  WritableFile out;
  out.folder = UniqueFd(open_retrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!out.folder) return os_error("cannot open", shown);
  std::size_t at = 1;
  for (auto slash = path.find('/', at); slash != std::string::npos; slash = path.find('/', at)) {
    const std::string part = path.substr(at, slash - at);
    at = slash + 1;
    if (part.empty()) continue;
    out.folder = UniqueFd(open_retrying(out.folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.folder) return os_error("cannot open", shown);
  }
  out.name = path.substr(at);

  // Opening a FIFO or a device for writing may wait for the other end, on the thread that
  // answers the page: open without waiting, look at what was opened, and only then write as usual.
  const int flags =
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create_new ? O_EXCL : O_TRUNC);
  out.file = UniqueFd(open_retrying(out.folder.get(), out.name.c_str(), flags, 0644));
  if (!out.file && errno == ENXIO) return fail("not a regular file: " + shown);  // a FIFO nobody reads
  if (!out.file) return os_error(create_new && errno == EEXIST ? "file exists:" : "cannot open", shown);
  struct stat st {};
  if (::fstat(out.file.get(), &st) != 0) return os_error("cannot read the status of", shown);
  if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + shown);
  const int status = ::fcntl(out.file.get(), F_GETFL);
  if (status < 0 || ::fcntl(out.file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return os_error("cannot open", shown);
  return out;
}

}  // namespace corvane
