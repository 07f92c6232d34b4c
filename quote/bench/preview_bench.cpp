// quote_bench: times the native preview (pricing and both interactive documents) and the
// workbook of each given document and prints one JSON line per document and operation:
// {"file", "op", "runs", "ms", "bytes"} with the mean milliseconds of one call. Used by
// quote/tools/bench-preview.mjs, which times the module on the same documents.
//
//   quote_bench [--runs N] DOC.json...
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/engine.hpp"

namespace {

// The workbook's creation time: any fixed moment.
constexpr std::int64_t kNowMs = 1740787200000;

std::size_t preview(const std::string& doc) {
  return corvane::preview_json(doc, "QT-1", "2025-03-01", "zh-CN", true).size();
}

std::size_t workbook(const std::string& doc) {
  auto bytes = corvane::workbook(doc, "QT-1", "2025-03-01", "zh-CN", kNowMs);
  return bytes ? bytes->size() : 0;
}

// One warm-up call, then `runs` timed calls.
template <class Op>
void report(const std::string& file, const char* op, const std::string& doc, int runs, Op call) {
  const std::size_t bytes = call(doc);
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < runs; ++r) call(doc);
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("{\"file\":\"%s\",\"op\":\"%s\",\"runs\":%d,\"ms\":%.4f,\"bytes\":%zu}\n",
              file.c_str(), op, runs, took.count() / runs, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else files.push_back(arg);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: quote_bench [--runs N] DOC.json...\n");
    return 2;
  }
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "quote_bench: cannot read %s\n", file.c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    report(file, "preview", doc, runs, preview);
    report(file, "workbook", doc, runs, workbook);
  }
  return 0;
}
