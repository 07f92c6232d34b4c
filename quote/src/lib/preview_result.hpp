// What `preview` answers: the issues as the web side shows them, the two documents and the
// priced quote.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/json.hpp"
#include "lib/record_fields.hpp"
#include "lib/records.hpp"

namespace corvane {

struct PreviewIssue {
  std::string zh_cn;
  std::string en;
  std::optional<std::uint32_t> item;
  std::optional<std::string> path;
};

struct PreviewResult {
  std::vector<PreviewIssue> errors;
  std::vector<PreviewIssue> warnings;
  bool complete = false;
  // Escaped for the answer's JSON as they are written.
  std::optional<json::Escaped> client_html;
  std::optional<json::Escaped> internal_html;
  std::optional<Quote> quote;
};

// The issue's texts, prefixed with the item's name ("Box：…", "Box: …") or, when the trimmed
// name is empty, its number ("第 1 项：…", "Item 1: …").
PreviewIssue preview_issue(const Issue& issue);

template <class V, RecordOf<PreviewIssue> S>
void fields(V& v, S& r) {
  v("zh-CN", r.zh_cn);
  v("en", r.en);
  v("item", r.item);
  v("path", r.path);
}

template <class V, RecordOf<PreviewResult> S>
void fields(V& v, S& r) {
  v("errors", r.errors);
  v("warnings", r.warnings);
  v("complete", r.complete);
  v("client_html", r.client_html);
  v("internal_html", r.internal_html);
  v("quote", r.quote);
}

}  // namespace corvane
