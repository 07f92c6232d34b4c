#pragma once
// Facts recorded before main runs, by a static initialiser.

#include <filesystem>
#include <optional>
#include <thread>

namespace corvane {

// The process's first thread: the only one the event loop may run on.
std::thread::id first_thread();
// The executable's canonical path, captured once; nothing when the system could not say.
const std::optional<std::filesystem::path>& canonical_executable();

}  // namespace corvane
