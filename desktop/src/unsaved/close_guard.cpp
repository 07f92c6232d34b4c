#include "unsaved/close_guard.hpp"

namespace corvane {

bool handle_close_request(Unsaved* state, const MonotonicClock& clock, EventSink& events) {
    if (state == nullptr) return true;
    if (state->on_close_requested(clock.now()) == CloseDecision::go_ahead) return true;
    events.emit(kCloseHeldEvent, nullptr);
    return false;
}

void handle_page_load_started(Unsaved* state) {
    if (state != nullptr) state->on_page_load_started();
}

}  // namespace corvane
