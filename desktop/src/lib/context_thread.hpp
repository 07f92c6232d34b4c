#pragma once
// Builds the application context on a thread of its own with a large stack.

#include <cstddef>
#include <functional>

#include "config/context.hpp"
#include "platform/result.hpp"

namespace corvane {

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// Runs `build` on a new thread with a stack of `stack_size` bytes and waits for it. Fails with
// "unable to create thread with 8MiB stack: <system error>" when the thread cannot be made, and
// with "the generated application context panicked during its creation" when `build` throws.
Result<config::Context> build_context_on_thread(const std::function<config::Context()>& build,
                                                std::size_t stack_size = kContextStackSize);

}  // namespace corvane
