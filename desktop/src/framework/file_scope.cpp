/*
 * Decides which paths may be touched by resolving links itself and comparing the result with the
 * allowed entries. A path is split into parts, its folders are walked from the root, and the
 * outcome is matched against each entry's root, resolved in the same way. Both sides must go
 * through the same walk, or a scope reached through a link would not match. The entry list is
 * shared and guarded by a mutex.
 */
#include "framework/file_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <deque>

#include "framework/unique_fd.hpp"

namespace corvane {

namespace {

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

// Joins the first `count` parts, so check can leave off the last one. No parts at all means the
// root, "/".
std::string join_parts(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "/" + parts[i];
  return out.empty() ? "/" : out;
}

std::string append(const std::string& base, const std::string& name) {
  return base == "/" ? "/" + name : base + "/" + name;
}

std::string parent_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The character after the root must be a slash: "/home/a/Downloads2" begins with
// "/home/a/Downloads" but is not inside it.
bool is_within(const std::string& path, const std::string& root) {
  if (path == root) return true;
  if (root == "/") return true;
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// The parts of a link's target, ".." kept; empty and "." parts dropped.
std::vector<std::string> link_parts(std::string_view target) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= target.size()) {
    auto next = target.find('/', i);
    if (next == std::string_view::npos) next = target.size();
    std::string_view part = target.substr(i, next - i);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    i = next + 1;
  }
  return parts;
}

bool read_link(int folder, const std::string& name, std::string& target) {
  char buffer[PATH_MAX];
  ssize_t n = readlinkat(folder, name.c_str(), buffer, sizeof buffer);
  // readlinkat cuts a long target without saying so, so a completely filled buffer counts as a
  // failure.
  if (n < 0 || static_cast<std::size_t>(n) == sizeof buffer) return false;
  target.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// O_NOFOLLOW makes a link fail to open here, which sends resolve_existing_prefix to its own link
// handling, where links are counted and their targets recorded.
UniqueFd open_folder(int at, const char* name) {
  return UniqueFd(openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

// Works on the text alone, without touching the disk: "/a//./b/" gives "a" and "b", and "/" gives
// no parts.
Result<std::vector<std::string>> split_absolute(std::string_view path) {
  if (path.empty() || path.front() != '/') return fail("the path must be absolute: " + std::string(path));
  if (path.size() >= PATH_MAX) return fail("the path is longer than " + std::to_string(PATH_MAX - 1) + " bytes");
  // System calls stop at a NUL, so they would act on a shorter path than the one checked.
  if (path.find('\0') != std::string_view::npos) return fail("the path holds a NUL character");
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    auto next = path.find('/', i);
    if (next == std::string_view::npos) next = path.size();
    std::string_view part = path.substr(i, next - i);
    if (part == "..") return fail("the path must not contain \"..\": " + std::string(path));
    if (!part.empty() && part != ".") parts.emplace_back(part);
    i = next + 1;
  }
  return parts;
}

// One walk from the top: each part is looked up in the folder the walk has reached, so the
// work grows with the number of parts, not with its square.
Result<std::string> resolve_existing_prefix(std::string_view absolute_path) {
  auto parts = split_absolute(absolute_path);
  if (!parts) return Error{parts.error()};
  const std::string unresolved = "cannot resolve " + std::string(absolute_path);
  std::deque<std::string> pending(parts->begin(), parts->end());
  std::vector<std::string> resolved;
  UniqueFd folder = open_folder(AT_FDCWD, "/");
  int links = 0;
  while (folder && !pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {  // only ever from a link's target
      // The recorded parts and the open folder have to step up together. At the root both stay
      // where they are, as ".." of "/" is "/" itself.
      if (!resolved.empty()) resolved.pop_back();
      folder = open_folder(folder.get(), "..");
      continue;
    }
    // Most parts are folders: opening one is the whole step.
    if (UniqueFd next = open_folder(folder.get(), part.c_str())) {
      folder = std::move(next);
      resolved.push_back(std::move(part));
      continue;
    }
    struct stat st {};
    if (fstatat(folder.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Put back so that the loop below appends it together with the parts after it.
      pending.push_front(std::move(part));
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      std::string target;
      // The count runs over the whole walk, so links that lead to each other end in an error
      // instead of looping.
      if (++links > kMaxLinks || !read_link(folder.get(), part, target)) return fail(unresolved);
      // An absolute target starts again from the root, so what was resolved so far no longer
      // counts.
      if (!target.empty() && target.front() == '/') {
        resolved.clear();
        folder = open_folder(AT_FDCWD, "/");
      }
      auto more = link_parts(target);
      // The target's parts go ahead of those still waiting. For "/a/l/x" with l linking to "../b",
      // the queue becomes "..", "b", "x" and the result is "/b/x".
      pending.insert(pending.begin(), more.begin(), more.end());
      continue;
    }
    // A file, or a folder this user may not enter: what follows is taken as it is.
    resolved.push_back(std::move(part));
    break;
  }
  // The rest does not exist (yet) and is taken as it is; a ".." there would lead who knows where.
  for (auto& part : pending) {
    if (part == "..") return fail(unresolved);
    resolved.push_back(std::move(part));
  }
  return join_parts(resolved, resolved.size());
}

// Adding an equal entry again changes nothing. The path is stored as given and resolved only when
// covers compares it.
void FileScope::allow(ScopeEntry entry) {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e == entry) return;
  entries_.push_back(std::move(entry));
}

std::vector<ScopeEntry> FileScope::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

// Entries are resolved anew on each call, so a link in an allowed path counts as it stands now.
// One that cannot be resolved is skipped and grants nothing.
bool FileScope::covers(const std::string& resolved) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_) {
    auto root = resolve_existing_prefix(e.path);
    if (!root) continue;
    switch (e.kind) {
      case ScopeKind::tree:
        if (is_within(resolved, *root)) return true;
        break;
      case ScopeKind::folder:
        // For the entry "/d", this takes "/d" and "/d/x" but not "/d/x/y".
        if (resolved == *root || parent_of(resolved) == *root) return true;
        break;
      case ScopeKind::file:
        if (resolved == *root) return true;
        break;
    }
  }
  return false;
}

// Resolves the folder but keeps the last name as it is, so the answer names the entry itself even
// when that is a link.
Result<std::string> FileScope::check(std::string_view path) const {
  auto parts = split_absolute(path);
  if (!parts) return Error{parts.error()};
  const std::string refused = "the path is outside the allowed scope: " + std::string(path);
  // The root has no last name to split off, so it is refused even if an entry would cover it.
  if (parts->empty()) return fail(refused);

  const std::string name = parts->back();
  auto folder = resolve_existing_prefix(join_parts(*parts, parts->size() - 1));
  if (!folder) return fail(refused);
  const std::string target = append(*folder, name);
  if (!covers(target)) return fail(refused);

  struct stat st {};
  // A link lying in the scope must also point into it. realpath needs an existing target, so a
  // dangling link is refused. A name that does not exist yet skips this step, which lets new files
  // be created.
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buffer[PATH_MAX];
    if (realpath(target.c_str(), buffer) == nullptr || !covers(buffer)) return fail(refused);
  }
  return target;
}

}  // namespace corvane
