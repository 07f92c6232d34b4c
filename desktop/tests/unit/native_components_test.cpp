// Every include of the native code that comes from outside the project and the C library is
// named in desktop/config/native-components.txt, which says whether that component's code is
// embedded in the program (and its licence then in the package's copyright file) or linked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRepo = CORVANE_REPO_DIR;

std::vector<std::string> named_prefixes() {
  std::ifstream in(kRepo / "desktop/config/native-components.txt");
  std::vector<std::string> prefixes;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string kind, deb, prefix;
    if (!(fields >> kind >> deb)) continue;
    while (fields >> prefix)
      if (prefix != "-") prefixes.push_back(prefix);
  }
  return prefixes;
}

// The C library's headers, and C++'s own (a name without a dot or a folder).
bool from_the_c_library_or_the_standard(const std::string& header) {
  static const std::set<std::string> libc = {"fcntl.h",  "poll.h",   "pthread.h", "signal.h", "spawn.h",
                                             "stddef.h", "stdint.h", "stdio.h",   "stdlib.h", "string.h",
                                             "unistd.h", "errno.h",  "time.h",    "limits.h"};
  if (header.find('/') == std::string::npos && header.find('.') == std::string::npos) return true;
  for (const char* folder : {"sys/", "arpa/", "netinet/"})
    if (header.starts_with(folder)) return true;
  return libc.contains(header);
}

}  // namespace

TEST(NativeComponents, EveryIncludeFromOutsideIsNamed) {
  const std::vector<std::string> prefixes = named_prefixes();
  ASSERT_FALSE(prefixes.empty());
  const std::regex include(R"(^\s*#\s*include\s*<([^>]+)>)");
  std::set<std::string> unnamed;
  int files = 0;
  for (const char* folder : {"desktop/src", "desktop/config", "desktop/tools", "desktop/tests", "quote/src", "quote/tests"}) {
    if (!fs::exists(kRepo / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kRepo / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".c" && ext != ".in"))
        continue;
      ++files;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, include)) continue;
        const std::string header = found[1];
        if (from_the_c_library_or_the_standard(header)) continue;
        bool named = false;
        for (const auto& prefix : prefixes) named = named || header == prefix || (prefix.ends_with('/') && header.starts_with(prefix));
        if (!named) unnamed.insert(header + " (" + fs::relative(entry.path(), kRepo).string() + ")");
      }
    }
  }
  EXPECT_GT(files, 50);
  EXPECT_TRUE(unnamed.empty()) << "not in desktop/config/native-components.txt: " << [&] {
    std::string all;
    for (const auto& u : unnamed) all += "\n  " + u;
    return all;
  }();
}
