/*
 * Answers a call at most once: copies of a Responder share one sink and flag, and the atomic
 * exchange lets just the first resolve through.
 */
#include "framework/ipc.hpp"

#include <atomic>

namespace corvane {

struct Responder::Shared {
  Sink sink;
  std::atomic<bool> answered{false};
};

Responder::Responder(Sink sink) : shared_(std::make_shared<Shared>()) { shared_->sink = std::move(sink); }

void Responder::resolve(Result<Json> answer) const {
  if (!shared_ || shared_->answered.exchange(true)) return;
  if (shared_->sink) shared_->sink(std::move(answer));
}

bool Responder::answered() const { return shared_ && shared_->answered.load(); }

}  // namespace corvane
