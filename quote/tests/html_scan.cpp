/*
 * Reads markup strictly for the tests and finds elements in it by attribute. scan_html() walks the
 * document once, noting what breaks its rules and going on where it can, and returns tags, style
 * text and errors together. The tags are reliable only when the error list is empty, so check that
 * first. elements_with() works on such a scan, while text_of() searches the raw markup and needs
 * none.
 */
#include "html_scan.hpp"

#include <cctype>

namespace corvane::quote::testing {
namespace {

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Tells an attribute without a value from a missing one: for both, value() gives an empty string.
bool Tag::has(std::string_view attribute) const {
  for (const auto& [name, v] : attributes)
    if (name == attribute) return true;
  return false;
}

std::string Tag::value(std::string_view attribute) const {
  for (const auto& [name, v] : attributes)
    if (name == attribute) return v;
  return {};
}

Scan scan_html(std::string_view html) {
  Scan scan;
  std::size_t at = 0;
  auto fail = [&](std::string what) {
    scan.errors.push_back(what + " at " + std::to_string(at));
  };
  while (at < html.size()) {
    std::size_t lt = html.find('<', at);
    std::string_view text = html.substr(at, lt == std::string_view::npos ? lt : lt - at);
    if (text.find('>') != std::string_view::npos) fail("stray >");
    if (lt == std::string_view::npos) break;
    at = lt + 1;
    // Only the lower-case form is taken; any other declaration or a comment is a bad tag, as !
    // can't start a name.
    if (html.substr(at, 8) == "!doctype") {
      at = html.find('>', at);
      if (at == std::string_view::npos) break;
      ++at;
      continue;
    }
    Tag tag;
    bool end = at < html.size() && html[at] == '/';
    if (end) ++at;
    std::size_t start = at;
    while (at < html.size() && name_char(html[at])) ++at;
    if (at == start) {
      fail("bad tag");
      continue;
    }
    tag.name = (end ? "/" : "") + lower(html.substr(start, at - start));
    // Exactly one space goes before each attribute and none before the closing bracket. After a
    // break the tag is still recorded with the attributes read so far, unless the document has
    // ended, and the scan goes on one character further.
    while (at < html.size() && html[at] != '>') {
      if (html[at] != ' ') {
        fail("expected a space in " + tag.name);
        break;
      }
      ++at;
      std::size_t name_start = at;
      while (at < html.size() && name_char(html[at])) ++at;
      if (at == name_start) {
        fail("bad attribute in " + tag.name);
        break;
      }
      std::string name = lower(html.substr(name_start, at - name_start));
      std::string value;
      if (at < html.size() && html[at] == '=') {
        if (at + 1 >= html.size() || html[at + 1] != '"') {
          fail("unquoted value of " + name);
          break;
        }
        std::size_t close = html.find('"', at + 2);
        if (close == std::string_view::npos) {
          fail("unclosed value of " + name);
          break;
        }
        value = std::string(html.substr(at + 2, close - at - 2));
        if (value.find_first_of("<>'") != std::string::npos) fail("raw markup in " + name);
        at = close + 1;
      }
      tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    if (at >= html.size()) {
      fail("unclosed tag " + tag.name);
      break;
    }
    ++at;
    // Stylesheet text may hold a closing bracket that is not stray, so it is taken whole. Scanning
    // resumes on the end tag itself, which is then recorded like any other.
    if (tag.name == "style") {
      std::size_t close = html.find("</style>", at);
      if (close == std::string_view::npos) {
        fail("unclosed style");
        break;
      }
      scan.style += std::string(html.substr(at, close - at));
      at = close;
    }
    scan.tags.push_back(std::move(tag));
  }
  return scan;
}

// Finds the attribute, goes back to the start of its tag and reads up to the first end tag of the
// same name. The element must therefore not contain another of its own name, or the text stops
// early.
std::string text_of(std::string_view html, std::string_view attribute, std::string_view value) {
  std::string needle = " " + std::string(attribute) + "=\"" + std::string(value) + "\"";
  std::size_t at = html.find(needle);
  if (at == std::string_view::npos) return "<none>";
  std::size_t open = html.rfind('<', at);
  std::size_t name_end = html.find_first_of(" >", open);
  std::string name(html.substr(open + 1, name_end - open - 1));
  std::size_t content = html.find('>', at) + 1;
  std::size_t close = html.find("</" + name + ">", content);
  std::string inner(html.substr(content, close - content));
  std::string out;
  bool in_tag = false;
  for (char c : inner) {
    if (c == '<') in_tag = true;
    else if (c == '>') in_tag = false;
    else if (!in_tag) out += c;
  }
  return out;
}

std::vector<Tag> elements_with(const Scan& scan, std::string_view attribute,
                               std::string_view value) {
  std::vector<Tag> out;
  // An element without the attribute doesn't match even when the value sought is empty.
  for (const auto& tag : scan.tags)
    if (tag.has(attribute) && tag.value(attribute) == value) out.push_back(tag);
  return out;
}

}  // namespace corvane::quote::testing
