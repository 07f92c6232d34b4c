#pragma once
// The web application's view of the web-bundle store: status, apply, confirm and reset.

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/result.hpp"
#include "web_update/web_updates.hpp"

namespace corvane {

// {appVersion, nativeApi, embeddedWebVersion, webVersion, fromUpdate, staged, dev, portable}.
nlohmann::ordered_json web_update_status(const WebUpdates& updates, std::string_view app_version);

// Each answers JSON null on success.
Result<nlohmann::ordered_json> web_update_apply(WebUpdates& updates);
Result<nlohmann::ordered_json> web_update_confirm(WebUpdates& updates);
Result<nlohmann::ordered_json> web_update_reset(WebUpdates& updates);

}  // namespace corvane
