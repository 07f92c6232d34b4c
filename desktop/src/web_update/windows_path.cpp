/*
 * Splits a name into components and flags by Windows rules using plain text scanning, without
 * touching the file system.
 */
#include "web_update/windows_path.hpp"

namespace corvane {

// The parts are views into `text`, which must outlive the result. For example, "C:\a\..\b" is
// prefixed and rooted with parts "a", ".." and "b"; "C:a" is prefixed only.
WindowsPath split_windows_path(std::string_view text) {
  WindowsPath path;
  path.has_nul = text.find('\0') != std::string_view::npos;
  const auto is_sep = [](char c) { return c == '/' || c == '\\'; };
  const char first = text.empty() ? '\0' : text[0];
  path.prefixed = text.size() >= 2 && text[1] == ':' && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'));
  std::string_view rest = path.prefixed ? text.substr(2) : text;
  path.rooted = !rest.empty() && is_sep(rest[0]);
  std::size_t at = 0;
  while (at < rest.size()) {
    while (at < rest.size() && is_sep(rest[at])) ++at;
    const std::size_t start = at;
    while (at < rest.size() && !is_sep(rest[at])) ++at;
    if (at == start) break;
    std::string_view part = rest.substr(start, at - start);
    // "./a" keeps its dot, while "a/./b" and "/./a" lose theirs.
    if (part == "." && !(path.parts.empty() && !path.rooted && !path.prefixed && start == 0)) continue;
    path.parts.push_back(part);
  }
  return path;
}

}  // namespace corvane
