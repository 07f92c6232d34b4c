// quote_bench: times the native preview (pricing and both interactive documents) and the
// workbook of each given document and prints one JSON line per document and operation:
// {"file", "op", "runs", "ms", "bytes"} with the mean milliseconds of one call. Used by
// quote/tools/bench-preview.mjs, which times the module on the same documents.
//
// With --edited, the same document with one item edited, it also times the preview the
// editor makes after an edit, as the module makes it (the documents apart, leaving out the
// item blocks the last preview left, which the glue keeps): "edit" alternates the two documents, so that every call
// follows a preview of the other; "edit-client" renders the client document alone,
// "edit-internal" the internal one.
//
//   quote_bench [--runs N] [--edited EDITED.json] DOC.json...
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/engine.hpp"
#include "lib/preview_cache.hpp"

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

std::size_t parts_size(const corvane::PreviewParts& parts) {
  return parts.json.size() + (parts.client_html ? parts.client_html->size() : 0) +
         (parts.internal_html ? parts.internal_html->size() : 0);
}

// A preview as the module makes it for the editor, every call after a preview of the other
// document: after the first, the glue holds what the last answer gave it, and the answer
// leaves out what it copies from there.
struct Editing {
  const std::string* other;
  corvane::Documents documents;
  corvane::PreviewCache cache;
  bool flip = false;
  corvane::Held held{};

  std::size_t operator()(const std::string& doc) {
    flip = !flip;
    const std::string& text = flip ? *other : doc;
    const std::size_t size = parts_size(corvane::preview_parts(
        text, "QT-1", "2025-03-01", "zh-CN", true, documents, &cache, held));
    held = {documents != corvane::Documents::internal, documents != corvane::Documents::client,
            true};
    return size;
  }
};

std::string read_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "quote_bench: cannot read %s\n", file.c_str());
    std::exit(1);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One warm-up call, then `runs` timed calls.
template <class Op>
void report(const std::string& file, const char* op, const std::string& doc, int runs, Op&& call) {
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
  std::string edited_file;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--edited" && i + 1 < argc) edited_file = argv[++i];
    else files.push_back(arg);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: quote_bench [--runs N] [--edited EDITED.json] DOC.json...\n");
    return 2;
  }
  const std::string edited = edited_file.empty() ? std::string() : read_file(edited_file);
  for (const auto& file : files) {
    const std::string doc = read_file(file);
    report(file, "preview", doc, runs, preview);
    report(file, "workbook", doc, runs, workbook);
    if (edited.empty()) continue;
    report(file, "edit", doc, runs, Editing{&edited, corvane::Documents::both, {}});
    report(file, "edit-client", doc, runs, Editing{&edited, corvane::Documents::client, {}});
    report(file, "edit-internal", doc, runs, Editing{&edited, corvane::Documents::internal, {}});
  }
  return 0;
}
