#pragma once
// The web-bundle store's state.

#include <filesystem>
#include <memory>
#include <optional>

namespace corvane {

class WebUpdates {
 public:
  // Reads the store under `root` (nothing: the program runs without a store). Creates nothing.
  static std::shared_ptr<WebUpdates> load(std::optional<std::filesystem::path> root, bool portable);

  const std::optional<std::filesystem::path>& root() const { return root_; }
  bool portable() const { return portable_; }

 private:
  WebUpdates(std::optional<std::filesystem::path> root, bool portable)
      : root_(std::move(root)), portable_(portable) {}

  std::optional<std::filesystem::path> root_;
  bool portable_;
};

}  // namespace corvane
