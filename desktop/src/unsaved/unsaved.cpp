/*
 * Decides from a flag and the time of the first hold whether a close is held; setting the flag, a
 * page load or an acknowledgement forgets that time, so the next hold starts a new wait.
 */
#include "unsaved/unsaved.hpp"

namespace corvane {

namespace {
constexpr auto kLetGoAfter = std::chrono::seconds(3);
}

CloseDecision Unsaved::on_close_requested(TimePoint now) {
  if (!unsaved_.load()) return CloseDecision::go_ahead;
  std::lock_guard lock(mutex_);
  if (!held_) {
    held_ = now;
    return CloseDecision::hold;
  }
  // A clock that went backwards gives no duration: keep holding, keep the first reference.
  if (now < *held_) return CloseDecision::hold;
  // The cast drops fractions: 2.9 s after the first hold gives 2 and keeps holding, 3.0 s gives 3
  // and lets go.
  if (std::chrono::duration_cast<std::chrono::seconds>(now - *held_) >= kLetGoAfter) {
    held_.reset();
    return CloseDecision::go_ahead;
  }
  return CloseDecision::hold;
}

void Unsaved::on_page_load_started() {
  unsaved_.store(false);
  clear_held();
}

void Unsaved::set_unsaved(bool unsaved) {
  unsaved_.store(unsaved);
  clear_held();
}

void Unsaved::close_held_heard() { clear_held(); }

std::optional<Unsaved::TimePoint> Unsaved::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void Unsaved::clear_held() {
  std::lock_guard lock(mutex_);
  held_.reset();
}

}  // namespace corvane
