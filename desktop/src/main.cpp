#include "lib/startup.hpp"

int main() { corvane::run(); }
