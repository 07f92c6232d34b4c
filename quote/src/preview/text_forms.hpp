#pragma once
// Unicode-aware text helpers and the normal forms that material and process names are
// compared in. Everything works on UTF-8; bytes that are not valid UTF-8 pass through as
// they are and never match a letter.

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

bool is_white_space(char32_t c);

// Full Unicode case mapping (unconditional rules only, so "ß" upper-cases to "SS").
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);

// Pieces between runs of Unicode white space; no empty pieces.
std::vector<std::string> split_white_space(std::string_view s);

// Every occurrence of `needle` removed.
std::string remove_all(std::string_view s, std::string_view needle);

bool contains(std::string_view s, std::string_view needle);

// Upper-cased, with white space and "-", ".", "/", "_" removed.
std::string compact(std::string_view s);
// Lower-cased with white space removed.
std::string process_key(std::string_view s);
// Trimmed and lower-cased.
std::string category_key(std::string_view s);

}  // namespace corvane
