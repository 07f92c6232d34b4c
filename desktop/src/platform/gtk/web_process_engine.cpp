#include "platform/gtk/web_process_engine.hpp"

#include <cstdlib>

namespace corvane::platform::gtk {

namespace {

// JavaScriptCore's top WebAssembly tier inlines small callees up to eight calls deep. Over a
// module of some 20,000 functions (the STEP reader is OpenCASCADE) that makes each hot function
// a large compilation: the first read of a model of 1.6 MB kept the compile threads busy for
// 50-65 s of CPU, which took the cores from the thread that reads, so a new worker's first read
// took twice as long as Chromium's. With one level of inlining they spend about 8 s, and the
// code they make reads as fast.
constexpr EngineSetting kSettings[] = {
    {"JSC_maximumWasmDepthForInlining", "1"},
};

}  // namespace

std::span<const EngineSetting> web_process_engine_settings() { return kSettings; }

void apply_web_process_engine_settings() {
  for (const auto& setting : kSettings) setenv(setting.name, setting.value, /*overwrite=*/0);
}

}  // namespace corvane::platform::gtk
