/*
 * Turns window and page-load events into calls on the application's Unsaved state, and its
 * decision to hold into an event for the page and prevent_close for the window.
 */
#include "unsaved/close_guard.hpp"

namespace corvane {

bool handle_close_request(Unsaved* state, const platform::Clock& clock, EventSink& events) {
  if (state == nullptr) return true;
  if (state->on_close_requested(clock.steady_now()) == CloseDecision::go_ahead) return true;
  events.emit(kCloseHeldEvent, nullptr);
  return false;
}

void handle_page_load_started(Unsaved* state) {
  if (state != nullptr) state->on_page_load_started();
}

void handle_window_event(framework::App& app, platform::Window& window, framework::WindowEvent& event) {
  if (event.kind != framework::WindowEvent::Kind::CloseRequested || window.label() != "main") return;
  if (app.platform().clock == nullptr) return;
  auto state = app.state<Unsaved>();
  // A null state is passed on as it is: handle_close_request answers true for it, so prevent_close
  // keeps the value it came with.
  if (!handle_close_request(state.get(), *app.platform().clock, app.ipc().events()))
    event.prevent_close = true;
}

void handle_page_load(framework::App& app, platform::Window&, const platform::PageLoadEvent& load) {
  if (load.phase == platform::PageLoadEvent::Phase::Started)
    handle_page_load_started(app.state<Unsaved>().get());
}

}  // namespace corvane
