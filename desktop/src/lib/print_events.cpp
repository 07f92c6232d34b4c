/*
 * Turns a print's outcome into at most one event: an error wins over a written file, and an
 * outcome with neither sends nothing.
 */
#include "lib/print_events.hpp"

namespace corvane {

void handle_print_done(framework::App& app, platform::Window&, const platform::PrintOutcome& outcome) {
  if (outcome.error) {
    app.ipc().emit(kPrintFailedEvent, {{"message", *outcome.error}});
  } else if (outcome.written) {
    app.ipc().emit(kFileWrittenEvent, {{"path", outcome.written->string()}});
  }
}

}  // namespace corvane
