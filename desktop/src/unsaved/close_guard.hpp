#pragma once
// The window-event and page-load side of the close guard.

#include "framework/app.hpp"
#include "framework/events.hpp"
#include "platform/platform.hpp"
#include "unsaved/unsaved.hpp"

namespace corvane {

// A close request on the main window. Answers true when the close may go ahead; a held close
// sends "corvane://close-held" (payload null) after the state's lock is released.
// Without a registered state nothing is held.
bool handle_close_request(Unsaved* state, const platform::Clock& clock, EventSink& events);

// A page started loading: clears the flag and the hold.
void handle_page_load_started(Unsaved* state);

// The application's handlers: only the main window's close requests and the start of a page
// load are looked at.
void handle_window_event(framework::App& app, platform::Window& window, framework::WindowEvent& event);
void handle_page_load(framework::App& app, platform::Window& window, const platform::PageLoadEvent& load);

}  // namespace corvane
