#pragma once
// The permission set, fixed at build time.

#include "framework/capability.hpp"

namespace corvane::config {

// The one capability of this program: the window "main", its own pages, and what the web
// application uses of the platform (its window chrome, file dialogs, downloads, links).
const Capability& main_capability();

}  // namespace corvane::config
