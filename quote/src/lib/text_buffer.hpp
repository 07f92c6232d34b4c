// A text written piece by piece: the documents and the answers are some hundred thousand
// small pieces each. Appending here is inlined where the standard string's appends are calls
// into the library, which WebAssembly pays for on every piece; the room grows by doubling.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

class TextBuffer {
 public:
  TextBuffer& operator+=(std::string_view piece) {
    if (piece.size() > room()) grow(piece.size());
    if (!piece.empty()) std::memcpy(text_.data() + used_, piece.data(), piece.size());
    used_ += piece.size();
    return *this;
  }

  TextBuffer& operator+=(char c) {
    if (room() == 0) grow(1);
    text_[used_++] = c;
    return *this;
  }

  // Makes room for `more` bytes at once, when the writer knows roughly how much follows.
  void reserve(std::size_t more) {
    if (more > room()) text_.resize(used_ + more);
  }

  std::string_view view() const { return {text_.data(), used_}; }
  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }

  // Hands the text over and starts again empty.
  std::string take() {
    text_.resize(used_);
    used_ = 0;
    return std::exchange(text_, std::string());
  }

 private:
  std::size_t room() const { return text_.size() - used_; }
  void grow(std::size_t more) {
    std::size_t size = text_.size() < 64 ? 64 : 2 * text_.size();
    text_.resize(size < used_ + more ? used_ + more : size);
  }

  std::string text_;  // the text written so far, then room for more
  std::size_t used_ = 0;
};

}  // namespace corvane
