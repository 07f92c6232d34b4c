/*
 * Converts two small JSON records to and from text. Reading is strict: the text must be valid
 * UTF-8 before the parser sees it, and a wrong type or a missing required key makes the whole
 * record unreadable instead of being filled with a default. Keys that are not looked up are
 * ignored. Writing uses ordered JSON, so the keys come out in the order they are set.
 */
#include "web_update/store_records.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// One JSON object, nothing but white space after it, no byte-order mark.
std::optional<Json> parse_object(std::string_view text) {
  // The JSON library would skip a byte-order mark by itself, so it has to be refused here.
  if (!is_utf8(text) || text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // With exceptions switched off, a syntax error gives a discarded value, which the next check
  // catches.
  Json value = Json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> as_u32(const Json& value) {
  // Only whole, non-negative JSON numbers pass: -1, 3.0 and "3" are refused here, and 4294967296
  // by the range check below.
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
    return std::nullopt;
  const std::uint64_t n = value.get<std::uint64_t>();
  if (n > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// An optional text: absent or null is none; any other type makes the file unreadable.
bool read_optional_text(const Json& object, const char* key, std::optional<std::string>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t cp;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 lead past U+10FFFF, so
    // they reach the refusal, as does a continuation byte with no lead before it.
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // `i + extra` is the index of the sequence's last byte. A text of just E2 82 gives 0 + 2,
    // which is not below its size of 2, so it counts as cut off.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
      // sign.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::optional<StateFile> StateFile::parse(std::string_view text) {
  auto object = parse_object(text);
  if (!object) return std::nullopt;
  StateFile state;
  if (!read_optional_text(*object, "active", state.active)) return std::nullopt;
  auto confirmed = object->find("confirmed");
  if (confirmed == object->end() || !confirmed->is_boolean()) return std::nullopt;
  state.confirmed = confirmed->get<bool>();
  auto launches = object->find("launches");
  if (launches == object->end()) return std::nullopt;
  auto count = as_u32(*launches);
  if (!count) return std::nullopt;
  state.launches = *count;
  if (!read_optional_text(*object, "staged", state.staged)) return std::nullopt;
  // An absent list means no bad versions, but a null one is refused, unlike the optional texts
  // above.
  if (auto bad = object->find("bad"); bad != object->end()) {
    if (!bad->is_array()) return std::nullopt;
    for (const Json& entry : *bad) {
      if (!entry.is_string()) return std::nullopt;
      state.bad.push_back(entry.get<std::string>());
    }
  }
  return state;
}

std::string StateFile::serialise() const {
  OrderedJson out = OrderedJson::object();
  out["active"] = active ? OrderedJson(*active) : OrderedJson(nullptr);
  out["confirmed"] = confirmed;
  out["launches"] = launches;
  out["staged"] = staged ? OrderedJson(*staged) : OrderedJson(nullptr);
  out["bad"] = OrderedJson::array();
  for (const auto& version : bad) out["bad"].push_back(version);
  // Invalid UTF-8 in a version is written as the replacement character; the library's default
  // handler would throw instead.
  return out.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<BundleMeta> BundleMeta::parse(std::string_view text) {
  auto object = parse_object(text);
  if (!object) return std::nullopt;
  auto version = object->find("version");
  auto native_api = object->find("native_api");
  if (version == object->end() || !version->is_string() || native_api == object->end()) return std::nullopt;
  auto level = as_u32(*native_api);
  if (!level) return std::nullopt;
  return BundleMeta{version->get<std::string>(), *level};
}

std::string BundleMeta::serialise() const {
  OrderedJson out = OrderedJson::object();
  out["version"] = version;
  out["native_api"] = native_api;
  return out.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace corvane
