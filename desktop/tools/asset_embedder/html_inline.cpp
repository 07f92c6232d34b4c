/*
 * Scans a page once for script and style elements, collecting the text of inline scripts and
 * adding a nonce placeholder to style tags that lack a nonce. It is a small tag scanner, not a
 * full HTML parser. All other text is copied through unchanged.
 */
#include "html_inline.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "framework/csp.hpp"

namespace corvane::embedder {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// tolower is undefined for negative values, which a plain char can hold in UTF-8 text.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The prefix must be lower case already, and `at` must not exceed the text's length, or the
// subtraction wraps around.
bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[at + i]) != prefix[i]) return false;
  return true;
}

std::size_t find_nocase(std::string_view text, std::size_t from, std::string_view needle) {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at)
    if (starts_with_nocase(text, at, needle)) return at;
  return std::string_view::npos;
}

struct Tag {
  std::size_t name_end;  // just after the tag's name
  std::size_t end;       // just after its '>'
  std::vector<std::string> attributes;  // names, lower case
};

// Reads the start tag whose name ends at `name_end`; nothing when the text ends inside it.
std::optional<Tag> read_tag(std::string_view html, std::size_t name_end) {
  Tag tag{name_end, 0, {}};
  std::size_t i = name_end;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '>') {
      tag.end = i + 1;
      return tag;
    }
    if (is_space(c) || c == '/') {
      ++i;
      continue;
    }
    std::string name;
    while (i < html.size() && !is_space(html[i]) && html[i] != '=' && html[i] != '>' &&
           html[i] != '/')
      name += lower(html[i++]);
    tag.attributes.push_back(std::move(name));
    while (i < html.size() && is_space(html[i])) ++i;
    // An attribute without a value, such as defer, ends here; the outer loop then looks at the
    // same character again.
    if (i >= html.size() || html[i] != '=') continue;
    ++i;
    while (i < html.size() && is_space(html[i])) ++i;
    if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
      // A quoted value is skipped whole, so a '>' inside it does not end the tag.
      const std::size_t close = html.find(html[i], i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 1;
    } else {
      while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
    }
  }
  return std::nullopt;
}

bool has(const Tag& tag, std::string_view attribute) {
  return std::find(tag.attributes.begin(), tag.attributes.end(), attribute) != tag.attributes.end();
}

// An element name followed by what may end a tag name.
bool element_at(std::string_view html, std::size_t at, std::string_view open) {
  if (!starts_with_nocase(html, at, open)) return false;
  const std::size_t after = at + open.size();
  // Keeps a longer name such as "<scripts" from matching "<script".
  return after < html.size() && (is_space(html[after]) || html[after] == '>' || html[after] == '/');
}

}  // namespace

PreparedPage prepare_page(std::string_view html) {
  PreparedPage page;
  page.html.reserve(html.size() + 64);
  std::size_t copied = 0;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.compare(at, 4, "<!--") == 0) {
      // Markup inside a comment is ignored; an unclosed comment swallows the rest of the page.
      const std::size_t end = html.find("-->", at + 4);
      at = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    const bool script = element_at(html, at, "<script");
    const bool style = !script && element_at(html, at, "<style");
    if (!script && !style) {
      ++at;
      continue;
    }
    // The lengths of "<script" and "<style".
    const std::size_t name_end = at + (script ? 7 : 6);
    const std::optional<Tag> tag = read_tag(html, name_end);
    if (!tag) break;
    const std::string_view close = script ? "</script" : "</style";
    const std::size_t content_end = find_nocase(html, tag->end, close);
    // An element that is never closed runs to the end of the page.
    const std::size_t stop = content_end == std::string_view::npos ? html.size() : content_end;

    if (script && !has(*tag, "src"))
      page.inline_scripts.emplace_back(html.substr(tag->end, stop - tag->end));
    if (style && !has(*tag, "nonce")) {
      // The placeholder goes right after the name: `<style media="x">` becomes `<style nonce="..."
      // media="x">`. `copied` then marks where the unchanged text resumes.
      page.html.append(html, copied, name_end - copied);
      page.html += " nonce=\"";
      page.html += framework::kStyleNoncePlaceholder;
      page.html += '"';
      copied = name_end;
    }
    // Continues at the closing tag, so a '<' within script or style text is never taken for a tag.
    at = stop;
  }
  page.html.append(html, copied);
  return page;
}

}  // namespace corvane::embedder
