#pragma once
// The web-bundle store: which installed bundle is served, which is staged, which failed, and the
// check at every start that promotes, counts and rolls back.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "platform/result.hpp"
#include "web_update/store_records.hpp"

namespace corvane {

// The folder of the active bundle, shared by the store and the asset overlay. Asset requests
// read it on whatever thread they run; the store writes it.
class ActiveDir {
 public:
  std::optional<std::filesystem::path> get() const {
    std::shared_lock lock(mutex_);
    return dir_;
  }
  void set(std::optional<std::filesystem::path> dir) {
    std::unique_lock lock(mutex_);
    dir_ = std::move(dir);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::optional<std::filesystem::path> dir_;
};

class WebUpdates {
 public:
  // The start-up check over the store under `root`: creates the folder, reads `state.json`,
  // promotes a staged bundle, validates the active one, counts its unconfirmed start or rolls it
  // back (with a line on standard error), then saves and prunes. Without a root the program
  // runs without a store: nothing is read or written and installs are refused.
  static std::shared_ptr<WebUpdates> load(std::optional<std::filesystem::path> root, bool portable);

  const std::optional<std::filesystem::path>& root() const { return root_; }
  bool portable() const { return portable_; }
  // The handle the asset overlay serves from.
  std::shared_ptr<ActiveDir> active_dir() const { return active_dir_; }

  // Writes `state.json` through `state.json.tmp`, flushed before the rename and the folder
  // after it. Failures are silent: the old file stays.
  void save() const;
  // Removes every folder of the store that is neither the active nor the staged version.
  void prune() const;
  StateFile snapshot() const;
  // The active version, else EMBEDDED_WEB_VERSION.
  std::string current_web_version() const;

  bool is_bad(std::string_view version) const;
  // Records an installed bundle as staged (replacing an earlier one), then saves and prunes.
  void stage(const std::string& version);
  // Makes the staged bundle active at once with one start to confirm; saves. Fails with
  // "no update is staged".
  Result<void> apply();
  // Marks the active bundle good; saves only when that changed something.
  void confirm();
  // Back to the embedded web application; `bad` stays. Saves and prunes.
  void reset();

 private:
  WebUpdates(std::optional<std::filesystem::path> root, bool portable, StateFile state);
  std::optional<std::filesystem::path> bundle_dir(const std::optional<std::string>& version) const;

  std::optional<std::filesystem::path> root_;
  // Taken before the active-folder lock, never while holding it.
  mutable std::mutex state_mutex_;
  StateFile state_;
  std::shared_ptr<ActiveDir> active_dir_;
  bool portable_;
};

}  // namespace corvane
