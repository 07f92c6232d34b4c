#pragma once
// A strict reader of the markup the engine writes, for tests: every tag and attribute of a
// document, and the text of annotated elements. It accepts only double-quoted attribute
// values, so anything that would let a text escape its place shows up as a scan error.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::quote::testing {

struct Tag {
  std::string name;  // lower case; "/name" for an end tag
  std::vector<std::pair<std::string, std::string>> attributes;  // raw (escaped) values
  bool has(std::string_view attribute) const;
  std::string value(std::string_view attribute) const;
};

struct Scan {
  std::vector<Tag> tags;
  std::vector<std::string> errors;
  std::string style;  // the text of the one style element
};

Scan scan_html(std::string_view html);

// The text (markup removed, still escaped) inside the first element whose attribute
// `attribute` equals `value`; "<none>" when there is none.
std::string text_of(std::string_view html, std::string_view attribute, std::string_view value);

// Every element whose attribute equals the value, as its start tag.
std::vector<Tag> elements_with(const Scan& scan, std::string_view attribute,
                               std::string_view value);

}  // namespace corvane::quote::testing
