#include "platform/gtk/web_process_engine.hpp"

#include <cstdlib>

namespace corvane::platform::gtk {

namespace {

// JavaScriptCore's top WebAssembly tier inlines small callees up to eight calls deep. Over a
// module of some 20,000 functions (the STEP reader is OpenCASCADE) that makes each hot function
// a large compilation: the first model read asks about 60 s of CPU of the compile threads, which
// take the cores from the thread that reads, so the first read took twice as long as Chromium's.
// One level of inlining keeps the code about as fast and cuts that work to a fifth.
constexpr EngineSetting kSettings[] = {
    {"JSC_maximumWasmDepthForInlining", "1"},
};

}  // namespace

std::span<const EngineSetting> web_process_engine_settings() { return kSettings; }

void apply_web_process_engine_settings() {
  for (const auto& setting : kSettings) setenv(setting.name, setting.value, /*overwrite=*/0);
}

}  // namespace corvane::platform::gtk
