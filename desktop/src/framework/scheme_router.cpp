/*
 * Passes a request to the handler of the first registered prefix its path starts with, else to the
 * fallback, and answers 404 itself when no fallback is set.
 */
#include "framework/scheme_router.hpp"

namespace corvane::framework {

void SchemeRouter::route(std::string path_prefix, std::shared_ptr<platform::SchemeHandler> handler) {
  routes_.emplace_back(std::move(path_prefix), std::move(handler));
}

void SchemeRouter::handle(platform::SchemeRequest request, platform::SchemeResponder respond) {
  for (const auto& [prefix, handler] : routes_) {
    // A path shorter than the prefix does not match; an empty prefix would match every path.
    if (request.path.compare(0, prefix.size(), prefix) == 0) {
      handler->handle(std::move(request), std::move(respond));
      return;
    }
  }
  if (fallback_) {
    fallback_->handle(std::move(request), std::move(respond));
    return;
  }
  platform::SchemeResponse missing;
  missing.status = 404;
  respond(std::move(missing));
}

}  // namespace corvane::framework
