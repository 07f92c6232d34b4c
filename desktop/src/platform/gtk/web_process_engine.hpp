#pragma once
// The script engine settings the host gives its web process. Free of toolkit headers on purpose.

#include <span>

namespace corvane::platform::gtk {

struct EngineSetting {
  const char* name;
  const char* value;
};

// JavaScriptCore's settings for the web process, as the environment variables it reads when it
// starts.
std::span<const EngineSetting> web_process_engine_settings();

// Puts each setting into this process's environment, which the web process inherits; one the
// environment gives already is kept, so a user can still choose otherwise. Call it before the
// first web view, while the process runs one thread.
void apply_web_process_engine_settings();

}  // namespace corvane::platform::gtk
