#pragma once
// The close guard: while the page reports unsaved input, a close request is held and the page
// is told through an event; a page that no longer answers is let go 3 s after its first hold.

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

namespace corvane {

inline constexpr const char* kCloseHeldEvent = "corvane://close-held";

enum class CloseDecision { go_ahead, hold };

class Unsaved {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Close requested: decides whether the close goes ahead or is held.
  CloseDecision on_close_requested(TimePoint now);
  // Page starts loading: the flag and any hold are cleared.
  void on_page_load_started();
  // Command set_unsaved.
  void set_unsaved(bool unsaved);
  // Command close_held_heard: the page acknowledged the hold.
  void close_held_heard();

  bool unsaved() const { return unsaved_.load(); }
  std::optional<TimePoint> held() const;

 private:
  void clear_held();

  std::atomic<bool> unsaved_{false};
  mutable std::mutex mutex_;
  std::optional<TimePoint> held_;
};

}  // namespace corvane
