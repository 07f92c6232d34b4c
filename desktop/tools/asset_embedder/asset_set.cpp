/*
 * Walks a built web folder and turns it into sorted, compressed asset entries plus the CSP hashes
 * of their scripts. Files are listed and sorted first, then read one by one; HTML pages are
 * rewritten by prepare_page on the way, and compression runs last, in parallel. Each folder and
 * file used is also recorded as an input.
 */
#include "asset_set.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "csp_source.hpp"
#include "html_inline.hpp"

namespace corvane::embedder {
namespace fs = std::filesystem;
namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compresses every entry's text into its stored bytes, on all cores: quality 11 is slow.
void compress_all(std::vector<std::string>& texts, std::vector<AssetEntry>& entries) {
  // The shared counter hands each index to exactly one worker, so no two threads write the same
  // entry and no lock is needed.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < entries.size();) entries[i].stored = brotli_compress(texts[i]);
  };
  // hardware_concurrency may return 0 and there may be no entries, hence the floor of 1. With 8
  // cores and 3 files the count is 3, the calling thread included.
  const unsigned count = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(),
                                                         static_cast<unsigned>(entries.size())));
  // The jthreads join when this vector is destroyed, so all entries are filled before the function
  // returns.
  std::vector<std::jthread> threads;
  for (unsigned t = 1; t < count; ++t) threads.emplace_back(work);
  work();
}

}  // namespace

std::vector<std::uint8_t> brotli_compress(const std::string& bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  // Passed in as the buffer's capacity and set by the encoder to the number of bytes written.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             &size, out.data()))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

AssetSet read_asset_set(const fs::path& root) {
  AssetSet set;
  std::vector<std::pair<std::string, fs::path>> files;
  set.inputs.push_back(root);
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink,
                                           error), end;
       !error && it != end; it.increment(error)) {
    // Hidden entries are the build's own records (the web build's stamp of its inputs), never
    // part of the application.
    if (it->path().filename().string().starts_with('.')) {
      // Skipping the entry alone would still let the iterator descend into the hidden folder.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory()) {
      set.inputs.push_back(it->path());
    } else if (it->is_regular_file()) {
      // For example, root/assets/app.js becomes "/assets/app.js" on every platform.
      std::string key = it->path().lexically_relative(root).generic_string();
      key.insert(key.begin(), '/');
      files.emplace_back(std::move(key), it->path());
    }
  }
  if (error) throw std::runtime_error("cannot list " + root.string() + ": " + error.message());
  // Directory order is not fixed; sorting keeps the output the same between runs.
  std::sort(files.begin(), files.end());

  std::vector<std::string> texts;
  for (const auto& [key, path] : files) {
    set.inputs.push_back(path);
    std::string text = read_file(path);
    if (key.ends_with(".js")) set.global_hashes.push_back(csp_sha256_source(text));
    if (key.ends_with(".html")) {
      PreparedPage page = prepare_page(text);
      PageEntry entry{key, {}};
      for (const std::string& script : page.inline_scripts)
        entry.script_hashes.push_back(csp_sha256_source(script));
      set.pages.push_back(std::move(entry));
      // The script hashes stay valid because prepare_page only adds attributes to style tags.
      text = std::move(page.html);
    }
    // Both vectors grow together: compress_all pairs them by index.
    set.assets.push_back({key, {}});
    texts.push_back(std::move(text));
  }
  compress_all(texts, set.assets);
  std::sort(set.global_hashes.begin(), set.global_hashes.end());
  return set;
}

}  // namespace corvane::embedder
