#pragma once
// Events from the host to the pages: one name, one JSON payload, delivered to every listener.

#include <nlohmann/json.hpp>
#include <string_view>

namespace corvane {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends the event to every page's listeners; a page that cannot be reached is skipped.
  virtual void emit(std::string_view event, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace corvane
