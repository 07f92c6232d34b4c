/*
 * Picks the Content-Type for an asset. The lower-cased extension is looked up in a fixed table,
 * and only when that finds nothing are the bytes examined. The returned views refer to string
 * literals, so they outlive both arguments.
 */
#include "framework/asset_content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace corvane::framework {
namespace {

// Extensions must be in lower case, since the look-up key is. Keep the count equal to the number
// of rows: a spare row would be an empty pair, which matches names without an extension and gives
// them an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kByExtension{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain"},
    {"xml", "application/xml"},
}};

std::string lower_extension(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  // Cutting the directories off first keeps a dot in a folder name from counting: "/v1.2/readme"
  // has no extension, while "/app.min.JS" gives "js".
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  std::string ext(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  // The length test must come first, as std::equal reads as many bytes as the prefix has.
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char p, std::uint8_t b) { return static_cast<std::uint8_t>(p) == b; });
}

std::string_view sniff(std::span<const std::uint8_t> bytes) {
  // The explicit length is needed because the literal begins with a zero byte; without it the
  // prefix would be empty and match all input.
  if (starts_with(bytes, std::string_view("\0asm", 4))) return "application/wasm";
  if (starts_with(bytes, "\x89PNG")) return "image/png";
  if (starts_with(bytes, "wOFF")) return "font/woff";
  if (starts_with(bytes, "wOF2")) return "font/woff2";
  // Bytes from 0x80 upwards do not count as binary, so UTF-8 text stays text/plain, as does an
  // empty file.
  const bool binary = std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) {
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f';
  });
  return binary ? "application/octet-stream" : "text/plain";
}

}  // namespace

std::string_view content_type_of(std::string_view key, std::span<const std::uint8_t> bytes) {
  const std::string ext = lower_extension(key);
  for (const auto& [known, type] : kByExtension)
    if (ext == known) return type;
  return sniff(bytes);
}

}  // namespace corvane::framework
