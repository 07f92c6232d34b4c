#pragma once
// What the build does to an HTML page before it is embedded.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::embedder {

struct PreparedPage {
  std::string html;                         // with a style-nonce placeholder on every inline <style>
  std::vector<std::string> inline_scripts;  // the text of every <script> without src, in order
};

PreparedPage prepare_page(std::string_view html);

}  // namespace corvane::embedder
