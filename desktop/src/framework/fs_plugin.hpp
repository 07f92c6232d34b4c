#pragma once
// File access within the file scope: exists, stat, writing a whole file, and open / write /
// close for large files written in chunks. A file reaches its name only whole: at the end of
// the one call, or at the close after writes that all succeeded; files still open when the
// program ends never do.

#include <cstdint>
#include <map>
#include <mutex>

#include "framework/args.hpp"
#include "framework/file_scope.hpp"
#include "framework/writable_file.hpp"

namespace corvane {

class FsPlugin {
 public:
  explicit FsPlugin(const FileScope& scope) : scope_(scope) {}
  FsPlugin(const FsPlugin&) = delete;
  FsPlugin& operator=(const FsPlugin&) = delete;

  // Answers false when the command is not one of this plugin's.
  bool handle(const IpcCall& call, Result<Json>& answer);

  Result<Json> exists(const std::string& path) const;
  Result<Json> stat(const std::string& path) const;
  Result<Json> write_file(const std::string& path, const Bytes& bytes, bool create_new) const;
  Result<Json> open(const std::string& path, bool create_new);
  Result<Json> write(std::uint64_t rid, const Bytes& bytes);
  Result<Json> close(std::uint64_t rid);

 private:
  const FileScope& scope_;
  std::mutex mutex_;
  struct OpenFile {
    StagedFile file;
    std::string path;
    bool failed;
  };
  std::map<std::uint64_t, OpenFile> files_;
  std::uint64_t next_rid_ = 1;
};

// Decodes %XX escapes (header values carry paths that way, as UTF-8).
Result<std::string> percent_decode(std::string_view text);

}  // namespace corvane
