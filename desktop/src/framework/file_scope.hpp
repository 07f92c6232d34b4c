#pragma once
// Where the page may touch files: the Downloads folder and below, and what the user picked in
// a dialog. Paths are matched after resolving links, so a link cannot lead out of the scope.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace corvane {

enum class ScopeKind {
  tree,    // the folder and everything below it
  folder,  // the folder and the entries directly in it
  file,    // exactly this file
};

struct ScopeEntry {
  std::string path;
  ScopeKind kind;
  bool operator==(const ScopeEntry&) const = default;
};

class FileScope {
 public:
  void allow(ScopeEntry entry);
  std::vector<ScopeEntry> entries() const;

  // Answers the path to operate on (its existing folders resolved), or why it is refused:
  // not absolute, a ".." component, outside the scope, or a link whose target is outside.
  Result<std::string> check(std::string_view path) const;

 private:
  bool covers(const std::string& resolved) const;

  mutable std::mutex mutex_;
  std::vector<ScopeEntry> entries_;
};

// An absolute path with the parts that exist resolved (links followed) and the parts that do not
// exist yet appended unchanged. Fails as split_absolute does, and on a loop of links.
Result<std::string> resolve_existing_prefix(std::string_view absolute_path);

// The lexical parts of an absolute path; fails on a relative path, a ".." component, or a path
// of PATH_MAX bytes or more, which the system would refuse.
Result<std::vector<std::string>> split_absolute(std::string_view path);

}  // namespace corvane
