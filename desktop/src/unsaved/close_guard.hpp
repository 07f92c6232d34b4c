#pragma once
// The window-event and page-load side of the close guard.

#include "framework/events.hpp"
#include "unsaved/unsaved.hpp"

namespace corvane {

// A close request on the main window. Answers true when the close may go ahead; a held close
// sends "corvane://close-held" (payload null) after the state's lock is released.
// Without a registered state nothing is held.
bool handle_close_request(Unsaved* state, const MonotonicClock& clock, EventSink& events);

// A page started loading: clears the flag and the hold.
void handle_page_load_started(Unsaved* state);

}  // namespace corvane
