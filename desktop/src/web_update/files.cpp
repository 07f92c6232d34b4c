/*
 * Reads whole files and deletes trees, with file-system failures answered as false, as an empty
 * optional or not at all. Both readers open a descriptor, retrying when a signal interrupts the
 * call, and hand it to one shared routine. That routine checks the file type on the open
 * descriptor, so the file checked is the file read.
 */
#include "web_update/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "framework/unique_fd.hpp"

namespace corvane {

namespace fs = std::filesystem;

bool regular_file_exists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

namespace {

int open_retrying(int at, const char* name, int flags) {
  int fd;
  do fd = ::openat(at, name, flags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads what `fd` (which it closes) holds when it is a regular file.
std::optional<std::vector<std::uint8_t>> read_open_file(int fd) {
  struct stat info {};
  std::optional<std::vector<std::uint8_t>> bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::vector<std::uint8_t> data;
    // The size only sets the reservation; the loop runs to end of file, so a file that grows or
    // shrinks meanwhile still works.
    data.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[64 * 1024];
    bool ok = true;
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // An error part-way leaves `bytes` empty, so a partial content is not returned.
      if (n < 0) ok = false;
      if (n <= 0) break;
      data.insert(data.end(), buffer, buffer + n);
    }
    if (ok) bytes = std::move(data);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_regular_file(const fs::path& file) {
  const int fd = open_retrying(AT_FDCWD, file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return read_open_file(fd);
}

std::optional<std::vector<std::uint8_t>> read_regular_file_beneath(const fs::path& folder,
                                                                   const std::vector<std::string>& parts) {
  if (parts.empty()) return std::nullopt;
  UniqueFd at(open_retrying(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  // Each part is opened relative to the folder before it: for a, b, c the loop opens a and b, and
  // c is opened below as the file. With O_PATH, O_NOFOLLOW alone would open a link itself;
  // O_DIRECTORY turns that into a failure.
  for (std::size_t i = 0; at && i + 1 < parts.size(); ++i)
    at = UniqueFd(open_retrying(at.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!at) return std::nullopt;
  // Without waiting: opening a FIFO for reading would wait for a writer.
  const int fd = open_retrying(at.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return read_open_file(fd);
}

void remove_tree_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);  // a link is removed, never what it points to
}

std::string system_message(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace corvane
