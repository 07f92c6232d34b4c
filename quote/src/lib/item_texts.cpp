#include "lib/item_texts.hpp"

#include <cstddef>

#include "lib/byte_scan.hpp"

namespace corvane {
namespace {

class Scan {
 public:
  explicit Scan(std::string_view text) : text_(text) {}

  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }

  void space() {
    while (at_ < text_.size() && is_space(text_[at_])) ++at_;
  }
  // The next byte after white space is `c`, which is passed.
  bool next_is(char c) {
    if (!ok_) return false;
    space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool expect(char c) { return next_is(c) || fail(); }

  // A string's contents as written, between its quotes, which are passed; escapes are left
  // as they are.
  std::string_view string() {
    if (!expect('"')) return {};
    const std::size_t start = at_;
    while (true) {
      at_ = byte_scan::plain_run_end(
          text_, at_,
          [](byte_scan::Word w) {
            return byte_scan::any_equal(w, '"') | byte_scan::any_equal(w, '\\');
          },
          [](unsigned char c) { return c == '"' || c == '\\'; });
      if (at_ >= text_.size()) return fail(), std::string_view{};
      if (text_[at_] == '"') break;
      // An escape: the byte after the backslash is never the string's end.
      if (text_.size() - at_ < 2) return fail(), std::string_view{};
      at_ += 2;
    }
    return text_.substr(start, at_++ - start);
  }

  // Passes one value of any kind.
  void value() {
    space();
    if (at_ >= text_.size()) return void(fail());
    const char c = text_[at_];
    if (c == '"') return void(string());
    if (c != '{' && c != '[') {
      while (at_ < text_.size() && !is_delimiter(text_[at_])) ++at_;
      return;
    }
    // A nested value: its brackets counted, strings passed whole.
    std::size_t depth = 0;
    while (ok_ && at_ < text_.size()) {
      const char b = text_[at_];
      if (b == '"') {
        string();
        continue;
      }
      ++at_;
      if (b == '{' || b == '[') ++depth;
      if ((b == '}' || b == ']') && --depth == 0) return;
    }
    fail();
  }

  bool fail() {
    ok_ = false;
    return false;
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool is_delimiter(char c) { return c == ',' || c == '}' || c == ']' || is_space(c); }

  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Passes the members of an object up to the one named `key`, and its colon; false when the
// object has none.
bool find_member(Scan& scan, std::string_view key) {
  if (!scan.expect('{') || scan.next_is('}')) return false;
  do {
    const std::string_view name = scan.string();
    if (!scan.expect(':')) return false;
    if (name == key) return true;
    scan.value();
  } while (scan.ok() && scan.next_is(','));
  return false;
}

}  // namespace

std::optional<std::vector<std::string_view>> draft_item_texts(std::string_view doc) {
  Scan scan(doc);
  if (!find_member(scan, "draft") || !find_member(scan, "items") || !scan.expect('['))
    return std::nullopt;
  std::vector<std::string_view> items;
  if (scan.next_is(']')) return items;
  do {
    scan.space();
    const std::size_t start = scan.at();
    scan.value();
    if (!scan.ok()) return std::nullopt;
    items.push_back(doc.substr(start, scan.at() - start));
  } while (scan.next_is(','));
  if (!scan.next_is(']')) return std::nullopt;
  return items;
}

}  // namespace corvane
