#pragma once
// Keeps the file-scope entries granted at run time across starts, in one JSON file.

#include <string>
#include <vector>

#include "framework/file_scope.hpp"

namespace corvane {

class ScopeStore {
 public:
  explicit ScopeStore(std::string file) : file_(std::move(file)) {}

  // A missing or unreadable file gives no entries; entries that are not absolute are skipped.
  std::vector<ScopeEntry> load() const;
  // Writes to a temporary file beside it and renames it into place.
  Result<void> save(const std::vector<ScopeEntry>& entries) const;

 private:
  std::string file_;
};

}  // namespace corvane
