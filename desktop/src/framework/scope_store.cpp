/*
 * Writes the granted scope entries as a JSON object with an "entries" array and reads them back.
 * Loading skips entries without a usable path or a known kind, and saving reports failure in its
 * result. The words from `kind_name` and those compared in `load` must agree, or a saved entry is
 * lost at the next start.
 */
#include "framework/scope_store.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace corvane {

namespace {

const char* kind_name(ScopeKind k) {
  switch (k) {
    case ScopeKind::tree:
      return "tree";
    case ScopeKind::folder:
      return "folder";
    case ScopeKind::file:
      return "file";
  }
  return "file";
}

}  // namespace

std::vector<ScopeEntry> ScopeStore::load() const {
  std::ifstream in(file_);
  if (!in) return {};
  // With exceptions turned off, malformed JSON gives a discarded value; that is no object, so the
  // list comes back empty.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  std::vector<ScopeEntry> out;
  if (!doc.is_object() || !doc["entries"].is_array()) return out;
  for (const auto& e : doc["entries"]) {
    if (!e.is_object() || !e.value("path", nlohmann::json()).is_string()) continue;
    std::string path = e["path"].get<std::string>();
    if (!split_absolute(path)) continue;
    std::string kind = e.value("kind", "");
    if (kind == "tree")
      out.push_back({path, ScopeKind::tree});
    else if (kind == "folder")
      out.push_back({path, ScopeKind::folder});
    else if (kind == "file")
      out.push_back({path, ScopeKind::file});
  }
  return out;
}

Result<void> ScopeStore::save(const std::vector<ScopeEntry>& entries) const {
  nlohmann::json doc{{"entries", nlohmann::json::array()}};
  for (const auto& e : entries) doc["entries"].push_back({{"path", e.path}, {"kind", kind_name(e.kind)}});
  std::error_code ec;
  // The error is not looked at here: if the folder is still missing, opening the temporary file
  // fails below.
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
  const std::string temp = file_ + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    if (!out) return fail("could not write " + temp);
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) return fail("could not replace " + file_ + ": " + ec.message());
  return {};
}

}  // namespace corvane
