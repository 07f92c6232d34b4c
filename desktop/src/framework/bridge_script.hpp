#pragma once
// The script injected at document start into the top frame of our own pages. It defines the
// frozen window.__CORVANE__ (invoke, Channel, listen) and the page rules: links handed to the
// opener, the drag region, and unhandled file drops dropped.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// The page-side names the host calls to deliver channel messages and events.
inline constexpr const char* kDeliverFunction = "__CORVANE_DELIVER__";
// Event sent after the window's size or maximised state changed: {width, height, maximized}.
inline constexpr const char* kWindowResizedEvent = "corvane://window-resized";
// The attribute that marks the page's drag region.
inline constexpr const char* kDragRegionAttribute = "data-corvane-drag-region";

// The script with this run's key built in.
std::string bridge_script(std::string_view run_key);

// A statement that hands a channel message to the page.
std::string channel_delivery(std::uint64_t id, const std::string& message_json);
// A statement that hands an event to the page's listeners.
std::string event_delivery(std::string_view event, const std::string& payload_json);

}  // namespace corvane
