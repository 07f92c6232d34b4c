#pragma once
// Whether the web application holds unsaved work, and when a close was last held for it.

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

namespace corvane {

struct Unsaved {
  std::atomic<bool> flag{false};
  std::mutex held_mutex;
  std::optional<std::chrono::steady_clock::time_point> held;  // guarded by held_mutex
};

}  // namespace corvane
