/*
 * Gives tests parsed answers and fixture texts; whatever is absent or unreadable comes back as an
 * empty value, so the calling test can go on to its next check.
 */
#include "preview_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace corvane::testing {

// The result refers into the object, which must outlive it. With duplicate names the first wins.
const json::Value& member(const json::Value& object, std::string_view key) {
  // Static, because a reference to it is returned.
  static const json::Value none;
  for (const auto& [name, value] : object.members)
    if (name == key) return value;
  return none;
}

json::Value parse_answer(const std::string& text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error());
  return parsed ? *parsed : json::Value{};
}

std::string read_fixture(std::string_view name) {
  // Binary mode keeps line ends as they are in the file.
  std::ifstream in(std::string(CORVANE_FIXTURES) + "/" + std::string(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace corvane::testing
