#pragma once
// The one handler of the application's URI scheme: requests under a registered path prefix go
// to that prefix's handler (IPC), everything else to the asset protocol.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"

namespace corvane::framework {

class SchemeRouter final : public platform::SchemeHandler {
 public:
  // The first registered prefix that starts the request's path wins.
  void route(std::string path_prefix, std::shared_ptr<platform::SchemeHandler> handler);
  void set_fallback(std::shared_ptr<platform::SchemeHandler> handler) { fallback_ = std::move(handler); }
  void handle(platform::SchemeRequest request, platform::SchemeResponder respond) override;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<platform::SchemeHandler>>> routes_;
  std::shared_ptr<platform::SchemeHandler> fallback_;
};

}  // namespace corvane::framework
