/*
 * Turns the manifest's JSON text into a `Release`, or into an error that says what is wrong with
 * it. Version, notes and date come from the top level; the address and signature come from the
 * target's entry or, without `platforms`, from the top level too. The date reader moves one
 * position, `at`, through the text with small helpers that advance it only on success, and
 * rewrites the parts it has checked.
 */
#include "app_update/release_manifest.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace corvane {

namespace {

using nlohmann::json;

// `count` digits at `at`, advancing past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  // Checked before any character is read, so text that ends early gives nothing instead of reading
  // past its end.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2024 and 2000 are leap years, 1900 is not. `month` must be 1 to 12 because it indexes the
  // table.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// `where` is the path put before the key in the message, such as "platforms.linux-x86_64."; it is
// empty for the top level.
Result<std::string> text_field(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string())
    return fail("invalid update manifest: " + where + "`" + key + "` must be a text");
  return it->get<std::string>();
}

}  // namespace

std::string_view release_target() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

std::optional<std::string> format_release_date(std::string_view text) {
  std::size_t at = 0;
  auto year = digits(text, at, 4);
  if (!year || !expect(text, at, '-')) return std::nullopt;
  auto month = digits(text, at, 2);
  if (!month || *month < 1 || *month > 12 || !expect(text, at, '-')) return std::nullopt;
  auto day = digits(text, at, 2);
  // The month has been checked by now, so the table lookup is in range. 2024-02-29 passes and
  // 2025-02-29 does not.
  if (!day || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  if (at >= text.size() || (text[at] != 'T' && text[at] != 't' && text[at] != ' ')) return std::nullopt;
  ++at;
  auto hour = digits(text, at, 2);
  if (!hour || *hour > 23 || !expect(text, at, ':')) return std::nullopt;
  auto minute = digits(text, at, 2);
  if (!minute || *minute > 59 || !expect(text, at, ':')) return std::nullopt;
  auto second = digits(text, at, 2);
  // A leap second, written as 60, is refused.
  if (!second || *second > 59) return std::nullopt;
  std::string fraction;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') fraction += text[at++];
    if (fraction.empty()) return std::nullopt;
    // Further digits are cut off, not rounded.
    if (fraction.size() > 9) fraction.resize(9);  // nanoseconds
  }
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  // With the trailing zeros gone, ".250" gives "25" and ".000" gives "0"; a missing fraction
  // becomes "0" here.
  if (fraction.empty()) fraction.push_back('0');
  char sign = '+';
  int offset_hours = 0;
  int offset_minutes = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    sign = text[at++];
    auto h = digits(text, at, 2);
    if (!h || *h > 23 || !expect(text, at, ':')) return std::nullopt;
    auto m = digits(text, at, 2);
    if (!m || *m > 59) return std::nullopt;
    offset_hours = *h;
    offset_minutes = *m;
    // "-00:00" is written as "+00:00".
    if (offset_hours == 0 && offset_minutes == 0) sign = '+';
  } else {
    return std::nullopt;
  }
  // Anything left after the offset makes the whole text invalid.
  if (at != text.size()) return std::nullopt;
  char out[96];
  // The time is not shifted to UTC, and the hour has no leading zero:
  // "2025-06-01T08:30:00.250-05:30" becomes "2025-06-01 8:30:00.25 -05:30:00". The longest result
  // has 39 characters, well within the buffer.
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:00", *year, *month, *day, *hour, *minute,
                *second, fraction.c_str(), sign, offset_hours, offset_minutes);
  return std::string(out);
}

Result<Release> parse_release_manifest(std::string_view json_text, std::string_view target) {
  // The `false` turns exceptions off; malformed text gives a discarded value, tested next.
  const json manifest = json::parse(json_text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return fail("invalid update manifest: not a JSON object");

  auto version_text = text_field(manifest, "version", "");
  if (!version_text) return Error{version_text.error()};
  // A view into `version_text`, which must stay alive. "v1.2.0" is parsed as "1.2.0", while the
  // error message quotes the text as it was sent.
  std::string_view bare = *version_text;
  while (bare.starts_with('v')) bare.remove_prefix(1);
  auto version = SemVer::parse(bare);
  if (!version) return fail("invalid update manifest: version " + *version_text + ": " + version.error());

  Release release{*version, std::nullopt, std::nullopt, {}, {}};
  // Notes of another type are ignored, whereas a `pub_date` that is neither null nor a valid date
  // fails the whole manifest.
  if (auto notes = manifest.find("notes"); notes != manifest.end() && notes->is_string())
    release.notes = notes->get<std::string>();
  if (auto date = manifest.find("pub_date"); date != manifest.end() && !date->is_null()) {
    if (!date->is_string()) return fail("invalid update manifest: `pub_date` must be a text");
    release.date = format_release_date(date->get<std::string>());
    if (!release.date) return fail("invalid update manifest: `pub_date` is not an RFC 3339 date: " + date->get<std::string>());
  }

  // Points into `manifest` and is not a copy. Once `platforms` exists its entry must supply both
  // fields; the top level is no longer a fallback.
  const json* entry = &manifest;
  std::string where;
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object()) return fail("invalid update manifest: `platforms` must be an object");
    const std::string deb = std::string(target) + "-deb";
    auto found = platforms->find(deb);
    if (found == platforms->end()) found = platforms->find(std::string(target));
    // A "-deb" entry that is not an object fails here, without a try at the plain target key.
    if (found == platforms->end() || !found->is_object())
      return fail("the update manifest offers nothing for " + std::string(target));
    entry = &*found;
    where = "platforms." + found.key() + ".";
  }
  auto url = text_field(*entry, "url", where);
  if (!url) return Error{url.error()};
  auto signature = text_field(*entry, "signature", where);
  if (!signature) return Error{signature.error()};
  release.url = *url;
  release.signature = *signature;
  return release;
}

}  // namespace corvane
