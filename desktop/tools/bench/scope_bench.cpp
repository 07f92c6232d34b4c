// Figures for the file scope's check of the longest path the system takes (4095 bytes of short
// parts), once with folders that do not exist yet and once with all of them made. Built and
// run by hand (see tools/CMakeLists.txt).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/file_scope.hpp"

namespace fs = std::filesystem;

namespace {

double micros_per_check(const corvane::FileScope& scope, const std::string& path, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  int allowed = 0;
  for (int i = 0; i < rounds; ++i) allowed += scope.check(path).ok();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  return allowed == rounds ? us / rounds : -1;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/corvane-scope-bench-XXXXXX";
  const fs::path root = fs::canonical(mkdtemp(tmpl));
  const fs::path downloads = root / "Downloads";
  fs::create_directories(downloads);
  corvane::FileScope scope;
  scope.allow({downloads.string(), corvane::ScopeKind::tree});

  std::string path = downloads.string();
  int parts = 0;
  while (path.size() + 2 < PATH_MAX) path += "/a", ++parts;
  constexpr int kRounds = 200;
  std::printf("path: %zu bytes, %d parts below Downloads\n", path.size(), parts);
  std::printf("check, folders not made yet: %.1f us\n", micros_per_check(scope, path, kRounds));

  std::string made = downloads.string();
  for (int i = 0; i + 1 < parts; ++i) {
    made += "/a";
    if (mkdir(made.c_str(), 0700) != 0) return 1;
  }
  std::printf("check, every folder made:    %.1f us\n", micros_per_check(scope, path, kRounds));
  fs::remove_all(root);
  return 0;
}
