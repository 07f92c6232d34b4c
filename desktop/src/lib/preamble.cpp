#include "lib/preamble.hpp"

#include <system_error>

namespace corvane {

namespace {

struct Preamble {
  std::thread::id thread = std::this_thread::get_id();
  std::optional<std::filesystem::path> executable = [] {
    std::error_code error;
    auto path = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::nullopt : std::optional<std::filesystem::path>(path);
  }();
};

// Static initialisers run on the first thread before main; the object is built then, not on
// first use.
const Preamble preamble;

}  // namespace

std::thread::id first_thread() { return preamble.thread; }
const std::optional<std::filesystem::path>& canonical_executable() { return preamble.executable; }

}  // namespace corvane
