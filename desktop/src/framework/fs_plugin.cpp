/*
 * Carries out the page's file commands. handle reads the arguments from the call's JSON, headers
 * or raw body and passes them to one method per command. Methods that take a path put it through
 * the scope check first and work on the path that check returns. Files are written to a staged
 * file and committed at the end, either within one call or across open, write and close, which
 * share a table of open files under a mutex.
 */
#include "framework/fs_plugin.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/writable_file.hpp"

namespace corvane {

namespace {

// Reads errno, so it has to be called before another system call can change it.
Error os_error(std::string_view what, const std::string& path) {
  return fail(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// One write may take fewer bytes than offered, so it continues from where the last one ended and
// retries after a signal. On failure, part of the data may already be in the file.
Result<void> write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::string("write failed: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// 2 seconds and 500000000 nanoseconds give 2500; fractions of a millisecond are dropped.
Json millis(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Turns "a%20b" into "a b"; a '+' stays a '+'. "%00" yields a NUL, which split_absolute later
// refuses in a path.
Result<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" at the end of the text fails rather than being read past its
    // end.
    if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0)
      return fail("bad percent escape");
    out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
    // Skips the two digits; the loop's own step moves past the '%'.
    i += 2;
  }
  return out;
}

// A path outside the scope is an error, not false, so the page can tell a refusal from a missing
// file.
Result<Json> FsPlugin::exists(const std::string& path) const {
  auto target = scope_.check(path);
  if (!target) return Error{target.error()};
  struct stat st {};
  return Json(::stat(target->c_str(), &st) == 0);
}

Result<Json> FsPlugin::stat(const std::string& path) const {
  auto target = scope_.check(path);
  if (!target) return Error{target.error()};
  struct stat link {
  }, st{};
  // Two calls are needed: lstat tells whether the entry itself is a link, while the other fields
  // describe what it leads to.
  if (::lstat(target->c_str(), &link) != 0 || ::stat(target->c_str(), &st) != 0)
    return os_error("cannot read the status of", path);
  return Json{
      {"isFile", S_ISREG(st.st_mode)},
      {"isDirectory", S_ISDIR(st.st_mode)},
      {"isSymlink", S_ISLNK(link.st_mode)},
      {"size", static_cast<std::uint64_t>(st.st_size)},
      {"mtime", millis(st.st_mtim)},
      {"atime", millis(st.st_atim)},
      {"readonly", (st.st_mode & S_IWUSR) == 0},
  };
}

Result<Json> FsPlugin::write_file(const std::string& path, const Bytes& bytes, bool create_new) const {
  auto target = scope_.check(path);
  if (!target) return Error{target.error()};
  auto staged = StagedFile::open(*target, create_new, path);
  if (!staged) return Error{staged.error()};
  // A failed write returns here, so commit is reached only with the complete content.
  if (auto written = write_all(staged->fd(), bytes); !written) return Error{written.error()};
  if (auto placed = staged->commit(); !placed) return Error{placed.error()};
  return Json(nullptr);
}

// Keeps the staged file in the table until close, under a number that counts up and is not handed
// out again after closing. The lock is taken only once the file is open, so a slow open does not
// hold up other calls.
Result<Json> FsPlugin::open(const std::string& path, bool create_new) {
  auto target = scope_.check(path);
  if (!target) return Error{target.error()};
  auto staged = StagedFile::open(*target, create_new, path);
  if (!staged) return Error{staged.error()};
  std::lock_guard lock(mutex_);
  auto rid = next_rid_++;
  files_.emplace(rid, OpenFile{std::move(*staged), path, false});
  return Json(rid);
}

// Continues where the previous write to this id ended. The lock is held throughout, so a close
// cannot remove the file in the middle of a write.
Result<Json> FsPlugin::write(std::uint64_t rid, const Bytes& bytes) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(rid);
  if (it == files_.end()) return fail("no open file with resource id " + std::to_string(rid));
  auto written = write_all(it->second.file.fd(), bytes);
  if (!written) {
    // Remembered because the data may now have a gap; later writes are still accepted, but close
    // will not commit.
    it->second.failed = true;
    return Error{written.error()};
  }
  return Json(bytes.size());
}

Result<Json> FsPlugin::close(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(rid);
  if (it == files_.end()) return fail("no open file with resource id " + std::to_string(rid));
  // Taken out of the table before the outcome is known, so the id is gone even if saving fails,
  // and a second close reports an unknown id.
  OpenFile open = std::move(it->second);
  files_.erase(it);
  // A file with a failed write is dropped, never put under its name with a part missing.
  if (open.failed) return fail("nothing was saved as " + open.path + ": a write failed");
  if (auto placed = open.file.commit(); !placed) return Error{placed.error()};
  return Json(nullptr);
}

// Returns false with `answer` untouched when the command is not one of these. True means it was
// dealt with, and `answer` then holds either the result or the error.
bool FsPlugin::handle(const IpcCall& call, Result<Json>& answer) {
  const std::string& name = call.command;
  Args args(name, call.args);
  auto header = [&](const char* key) -> const std::string* {
    auto it = call.headers.find(key);
    return it == call.headers.end() ? nullptr : &it->second;
  };
  // Commands with a raw body carry their path in a header, percent-encoded. A missing header and a
  // bad escape are both reported against "x-path".
  auto path_header = [&]() -> Result<std::string> {
    const std::string* raw = header("x-path");
    if (raw == nullptr) return args.invalid("x-path", "missing request header");
    auto decoded = percent_decode(*raw);
    if (!decoded) return args.invalid("x-path", decoded.error());
    return decoded;
  };
  // Just the exact text "true" sets the flag; a missing header or "TRUE" counts as false.
  auto flag_header = [&](const char* key) {
    const std::string* v = header(key);
    return v != nullptr && *v == "true";
  };

  if (name == "fs.exists" || name == "fs.stat") {
    auto path = args.text("path");
    answer = !path ? Result<Json>(Error{path.error()}) : name == "fs.exists" ? exists(*path) : stat(*path);
  } else if (name == "fs.write_file") {
    auto body = args.raw_body();
    auto path = path_header();
    if (!body)
      answer = Error{body.error()};
    else if (!path)
      answer = Error{path.error()};
    else
      answer = write_file(*path, *body->bytes, flag_header("x-create-new"));
  } else if (name == "fs.open") {
    auto path = args.text("path");
    // Optional: when it is left out, open gets false, but a value of the wrong kind is an error.
    auto create_new = args.optional_boolean("createNew");
    if (!path)
      answer = Error{path.error()};
    else if (!create_new)
      answer = Error{create_new.error()};
    else
      answer = open(*path, create_new->value_or(false));
  } else if (name == "fs.write") {
    auto body = args.raw_body();
    // At most 19 digits are accepted because 9999999999999999999 still fits in 64 bits, so the
    // conversion below cannot overflow and throw. The digit check also rules out signs and spaces,
    // which std::stoull would take.
    const std::string* rid = header("x-rid");
    if (!body)
      answer = Error{body.error()};
    else if (rid == nullptr || rid->empty() || rid->size() > 19 ||
             rid->find_first_not_of("0123456789") != std::string::npos)
      answer = args.invalid("x-rid", "expected a resource id in the request header");
    else
      answer = write(std::stoull(*rid), *body->bytes);
  } else if (name == "resources.close") {
    auto rid = args.unsigned_integer("rid");
    answer = !rid ? Result<Json>(Error{rid.error()}) : close(*rid);
  } else {
    return false;
  }
  return true;
}

}  // namespace corvane
