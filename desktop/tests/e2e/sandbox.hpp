/*
 * Makes a temporary folder per object and hands out the environment that points a started program
 * at it. The folder lives as long as the object, so a test keeps it in scope until the program has
 * exited.
 */
#pragma once
// A home of its own for every test: HOME and the XDG folders point into a temporary folder.

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

namespace corvane::testing {

class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-e2e-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "home");
  }
  ~Sandbox() { std::filesystem::remove_all(root_); }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  // Not created here, so a test can tell from its existence whether the program wrote there.
  std::filesystem::path data_home() const { return root_ / "xdg-data"; }
  std::map<std::string, std::string> env() const {
    return {{"HOME", home().string()},
            {"XDG_DATA_HOME", data_home().string()},
            {"XDG_CACHE_HOME", (root_ / "xdg-cache").string()},
            {"XDG_CONFIG_HOME", (root_ / "xdg-config").string()}};
  }

 private:
  std::filesystem::path root_;
};

}  // namespace corvane::testing
