#include "framework/asset_protocol.hpp"

#include <string>

namespace corvane::framework {

namespace {

std::string mime_type_of(std::string_view key) {
  const auto dot = key.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "wasm") return "application/wasm";
  if (ext == "woff") return "font/woff";
  if (ext == "woff2") return "font/woff2";
  return "application/octet-stream";
}

}  // namespace

void AssetProtocol::handle(platform::SchemeRequest request, platform::SchemeResponder respond) {
  const std::string key = request.path.empty() || request.path == "/" ? "/index.html" : request.path;
  // A path the table lacks is tried as a page, then as a folder's page, then the app's own page,
  // so that the web application's routes can be opened directly.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto bytes = assets_.get(candidate)) {
      platform::SchemeResponse response;
      response.headers["Content-Type"] = mime_type_of(candidate);
      response.body = std::move(*bytes);
      respond(std::move(response));
      return;
    }
  }
  platform::SchemeResponse missing;
  missing.status = 404;
  missing.headers["Content-Type"] = "text/plain; charset=utf-8";
  const std::string text = "asset not found: " + key;
  missing.body.assign(text.begin(), text.end());
  respond(std::move(missing));
}

}  // namespace corvane::framework
