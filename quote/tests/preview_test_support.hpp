#pragma once
// Reading the engine's JSON answers in tests.

#include <string>
#include <string_view>

#include "lib/json.hpp"

namespace corvane::testing {

// The member of an object, or a null value when there is none.
const json::Value& member(const json::Value& object, std::string_view key);
// A preview answer, parsed; fails the test when it is not JSON.
json::Value parse_answer(const std::string& text);
std::string read_fixture(std::string_view name);

}  // namespace corvane::testing
