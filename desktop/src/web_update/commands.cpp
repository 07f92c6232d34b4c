/*
 * Turns calls on the web-bundle store into JSON answers. The status is put together from one
 * snapshot, and the three actions forward to the store and answer null, with apply alone passing
 * on an error.
 */
#include "web_update/commands.hpp"

namespace corvane {

nlohmann::ordered_json web_update_status(const WebUpdates& updates, std::string_view app_version) {
  // The active version feeds two fields below; taking both from one snapshot keeps webVersion and
  // fromUpdate in agreement.
  const StateFile state = updates.snapshot();
  nlohmann::ordered_json status = nlohmann::ordered_json::object();
  status["appVersion"] = std::string(app_version);
  status["nativeApi"] = NATIVE_API;
  status["embeddedWebVersion"] = EMBEDDED_WEB_VERSION;
  status["webVersion"] = state.active.value_or(EMBEDDED_WEB_VERSION);
  status["fromUpdate"] = state.active.has_value();
  status["staged"] = state.staged ? nlohmann::ordered_json(*state.staged) : nlohmann::ordered_json(nullptr);
  status["dev"] = false;
  status["portable"] = updates.portable();
  return status;
}

Result<nlohmann::ordered_json> web_update_apply(WebUpdates& updates) {
  if (auto applied = updates.apply(); !applied) return Error{applied.error()};
  return nlohmann::ordered_json(nullptr);
}

Result<nlohmann::ordered_json> web_update_confirm(WebUpdates& updates) {
  updates.confirm();
  return nlohmann::ordered_json(nullptr);
}

Result<nlohmann::ordered_json> web_update_reset(WebUpdates& updates) {
  updates.reset();
  return nlohmann::ordered_json(nullptr);
}

}  // namespace corvane
