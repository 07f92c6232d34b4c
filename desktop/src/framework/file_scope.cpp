#include "framework/file_scope.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace corvane {

namespace {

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

bool is_within(const std::string& path, const std::string& root) {
  if (path == root) return true;
  if (root == "/") return true;
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

Result<std::vector<std::string>> split_absolute(std::string_view path) {
  if (path.empty() || path.front() != '/') return fail("the path must be absolute: " + std::string(path));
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

std::string resolve_existing_prefix(const std::string& absolute_path) {
  auto parts = split_absolute(absolute_path);
  if (!parts) return absolute_path;
  for (std::size_t n = parts->size() + 1; n-- > 0;) {
    char buffer[PATH_MAX];
    if (realpath(join_parts(*parts, n).c_str(), buffer) == nullptr) continue;
    std::string out = buffer;
    for (std::size_t i = n; i < parts->size(); ++i) out = append(out, (*parts)[i]);
    return out;
  }
  return join_parts(*parts, parts->size());
}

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

bool FileScope::covers(const std::string& resolved) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_) {
    auto root_parts = split_absolute(e.path);
    if (!root_parts) continue;
    const std::string root = resolve_existing_prefix(e.path);
    switch (e.kind) {
      case ScopeKind::tree:
        if (is_within(resolved, root)) return true;
        break;
      case ScopeKind::folder:
        if (resolved == root || parent_of(resolved) == root) return true;
        break;
      case ScopeKind::file:
        if (resolved == root) return true;
        break;
    }
  }
  return false;
}

Result<std::string> FileScope::check(std::string_view path) const {
  auto parts = split_absolute(path);
  if (!parts) return Error{parts.error()};
  const std::string refused = "the path is outside the allowed scope: " + std::string(path);
  if (parts->empty()) return fail(refused);

  const std::string name = parts->back();
  const std::string target = append(resolve_existing_prefix(join_parts(*parts, parts->size() - 1)), name);
  if (!covers(target)) return fail(refused);

  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buffer[PATH_MAX];
    if (realpath(target.c_str(), buffer) == nullptr || !covers(buffer)) return fail(refused);
  }
  return target;
}

}  // namespace corvane
