// The asset embedder: turns a built web application's folder into C++ source holding its files,
// Brotli-compressed, in a perfect-hash table, with the CSP hashes of its scripts.
//
//   corvane-asset-embedder --input DIR [--input DIR...] --output FILE.cpp --depfile FILE.d
//                          --name NAMESPACE::VARIABLE
//
// The first --input folder that exists is embedded. The depfile names every file and folder
// read, and the folders of the inputs not taken, so that the build runs the embedder again
// exactly when a file changes, appears or goes. The output is rewritten only when its text
// changes, so that an unchanged table is not compiled again.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_set.hpp"
#include "table_writer.hpp"

namespace fs = std::filesystem;
using namespace corvane::embedder;

namespace {

struct Options {
  std::vector<fs::path> inputs;
  fs::path output;
  fs::path depfile;
  std::string name;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--input") options.inputs.emplace_back(value);
    else if (flag == "--output") options.output = value;
    else if (flag == "--depfile") options.depfile = value;
    else if (flag == "--name") options.name = value;
    else throw std::runtime_error("unknown option " + flag);
  }
  if (options.inputs.empty() || options.output.empty() || options.name.empty())
    throw std::runtime_error("usage: --input DIR --output FILE.cpp --name NAMESPACE::VARIABLE");
  return options;
}

void write_if_changed(const fs::path& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), {}) == text) return;
  }
  const fs::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
  }
  fs::rename(partial, path);
}

std::string depfile_path(const fs::path& path) {
  std::string out;
  for (char c : fs::absolute(path).lexically_normal().generic_string()) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

void write_depfile(const Options& options, const std::vector<fs::path>& inputs) {
  std::ostringstream out;
  out << depfile_path(options.output) << ":";
  for (const fs::path& input : inputs) out << " \\\n  " << depfile_path(input);
  out << "\n";
  std::ofstream file(options.depfile, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file.flush()) throw std::runtime_error("cannot write " + options.depfile.string());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse(argc, argv);
    std::vector<fs::path> watched;
    const fs::path* chosen = nullptr;
    for (const fs::path& input : options.inputs) {
      if (fs::is_directory(input)) {
        chosen = &input;
        break;
      }
      // A folder that appears later must cause a new run: watch the nearest folder that exists
      // above it (a missing file in a depfile would make every build run the embedder again).
      fs::path above = fs::absolute(input).lexically_normal().parent_path();
      while (!fs::is_directory(above) && above.has_relative_path()) above = above.parent_path();
      if (above.has_relative_path()) watched.push_back(above);
    }
    if (!chosen) throw std::runtime_error("none of the input folders exists");
    // A web build that failed half-way would otherwise become a program that shows nothing.
    if (!fs::is_regular_file(*chosen / "index.html"))
      throw std::runtime_error(chosen->string() + " has no index.html");

    const AssetSet set = read_asset_set(*chosen);
    write_if_changed(options.output,
                     write_table_source(set, options.name, chosen->filename().string()));
    if (!options.depfile.empty()) {
      watched.insert(watched.end(), set.inputs.begin(), set.inputs.end());
      write_depfile(options, watched);
    }
    std::printf("embedded %zu files from %s\n", set.assets.size(), chosen->string().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "asset embedder: %s\n", e.what());
    return 1;
  }
}
