// quote_cli: the engine's operations from the command line, for tests and for checking a
// document by hand. Every answer goes to standard output.
//
//   quote_cli default-pricing
//   quote_cli preview DOC.json --number N --date YYYY-MM-DD --locale L [--interactive]
//   quote_cli workbook DOC.json --number N --date D --locale L --now-ms MS -o OUT.xlsx
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lib/engine.hpp"

namespace {

// Both required-value lists passed to read_args must agree with this text, since nothing ties them
// together.
constexpr const char* usage =
    "usage: quote_cli default-pricing\n"
    "       quote_cli preview DOC.json --number N --date YYYY-MM-DD --locale L [--interactive]\n"
    "       quote_cli workbook DOC.json --number N --date YYYY-MM-DD --locale L --now-ms MS "
    "-o OUT.xlsx\n";

// Reports a failure on standard error, so that standard output carries nothing but answers, and
// returns the exit code 2 for the caller to pass on. Unreadable documents and failed writes end
// here too, not only bad arguments.
int usage_error(const std::string& what) {
  std::cerr << "quote_cli: " << what << "\n" << usage;
  return 2;
}

// What read_args found. The options are keyed by their names with the dashes ("--number", "-o");
// once read_args succeeds every wanted key is present, so the callers' operator[] doesn't add
// empty entries.
struct Args {
  std::string doc_path;
  std::map<std::string, std::string> options;
  bool interactive = false;
};

// The document path and the options of preview and workbook; `wanted` lists the options
// that take a value, all of which must be given.
std::optional<Args> read_args(int argc, char** argv, const std::vector<std::string>& wanted,
                              bool allow_interactive, std::string& problem) {
  Args args;
  // argv[1] is the command, which main has already taken.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Has to come before the test for a leading dash, which would look for the flag among the
    // options that take a value. For workbook it is refused there as unknown.
    if (allow_interactive && arg == "--interactive") {
      args.interactive = true;
    } else if (arg.rfind("-", 0) == 0) {
      bool known = false;
      for (const auto& name : wanted) known = known || name == arg;
      // The comma operator sets `problem` first and then returns the empty optional; the other
      // refusals below work the same way.
      if (!known) return problem = "unknown option " + arg, std::nullopt;
      if (i + 1 >= argc) return problem = arg + " needs a value", std::nullopt;
      // The next argument is taken whatever it looks like: "--number --date" makes "--date" the
      // number. An option given twice keeps its last value.
      args.options[arg] = argv[++i];
    } else if (args.doc_path.empty()) {
      args.doc_path = arg;
    } else {
      return problem = "unexpected argument " + arg, std::nullopt;
    }
  }
  if (args.doc_path.empty()) return problem = "no document given", std::nullopt;
  // Reports the first missing name in the order of `wanted`, not all of them.
  for (const auto& name : wanted)
    if (!args.options.count(name)) return problem = "missing " + name, std::nullopt;
  return args;
}

// Reads in binary, so the engine gets the bytes as they are on disk. Nothing is returned when the
// file can't be opened.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Exits with 0 whenever an answer was printed, even one that reports errors in the document:
// preview_json puts those into its JSON. A script has to look at the answer, not at the exit code.
int preview(int argc, char** argv) {
  std::string problem;
  auto args = read_args(argc, argv, {"--number", "--date", "--locale"}, true, problem);
  if (!args) return usage_error(problem);
  auto doc = read_file(args->doc_path);
  if (!doc) return usage_error("cannot read " + args->doc_path);
  std::cout << corvane::preview_json(*doc, args->options["--number"], args->options["--date"],
                                     args->options["--locale"], args->interactive)
            << "\n";
  return 0;
}

int workbook(int argc, char** argv) {
  std::string problem;
  auto args = read_args(argc, argv, {"--number", "--date", "--locale", "--now-ms", "-o"}, false,
                        problem);
  if (!args) return usage_error(problem);
  const std::string& ms = args->options["--now-ms"];
  std::int64_t now_ms = 0;
  // from_chars takes no leading space or plus sign, and reports an empty or overflowing value
  // through `ec`. It stops quietly at the first character that doesn't fit, so "17.5" gives 17
  // without an error; only the comparison of `end` below refuses it.
  auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), now_ms);
  if (ec != std::errc() || end != ms.data() + ms.size())
    return usage_error("--now-ms needs whole milliseconds");
  auto doc = read_file(args->doc_path);
  if (!doc) return usage_error("cannot read " + args->doc_path);
  auto bytes = corvane::workbook(*doc, args->options["--number"], args->options["--date"],
                                 args->options["--locale"], now_ms);
  // A refusal is an answer about the document, so it goes to standard output with exit code 1,
  // apart from the 2 of usage_error.
  if (!bytes) {
    std::cout << bytes.error() << "\n";
    return 1;
  }
  // Opened only once the workbook exists, because opening empties the file: a refused document
  // leaves an earlier output as it was.
  std::ofstream out(args->options["-o"], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
  // Flushing brings a late write error to light while it can still be reported; the destructor
  // would swallow it. A failed open is caught here too, as the stream stays in its failed state.
  if (!out.flush()) return usage_error("cannot write " + args->options["-o"]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage_error("no command given");
  const std::string command = argv[1];
  if (command == "default-pricing") {
    if (argc != 2) return usage_error("default-pricing takes no arguments");
    std::cout << corvane::default_pricing_json() << "\n";
    return 0;
  }
  if (command == "preview") return preview(argc, argv);
  if (command == "workbook") return workbook(argc, argv);
  return usage_error("unknown command " + command);
}
