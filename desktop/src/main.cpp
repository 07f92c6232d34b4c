/*
 * Passes the arguments after the program's name to start-up, which ends the process.
 */
#include "lib/startup.hpp"

int main(int argc, char** argv) { corvane::run({argv + 1, argv + argc}); }
