#include <cstdio>
#include "lib/builtin_pricing.hpp"
#include "lib/record_json.hpp"
int main() { std::puts(corvane::to_json(corvane::builtin_pricing()).c_str()); }
