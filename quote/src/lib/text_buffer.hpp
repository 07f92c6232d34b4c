// A text written piece by piece: the documents and the answers are some hundred thousand
// small pieces each. Appending here is inlined where the standard string's appends are calls
// into the library, which WebAssembly pays for on every piece. The room doubles as it fills,
// through realloc, which often extends a large block in place (or remaps it) instead of
// copying it, and is never filled before it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

// Copies `size` bytes. Most pieces are a few bytes long: those are moved by fixed-size loads
// and stores (two overlapping ones), where a copy of variable size is a call, and in
// WebAssembly a trip out to the host's memory.copy.
inline void copy_bytes(char* to, const char* from, std::size_t size) {
  if (size > 16) {
    std::memcpy(to, from, size);
  } else if (size >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size > 0) {
    // One, two or three bytes: the first, the middle and the last.
    const char first = from[0], middle = from[size / 2], last = from[size - 1];
    to[0] = first;
    to[size / 2] = middle;
    to[size - 1] = last;
  }
}

class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  TextBuffer(TextBuffer&& other) noexcept
      : text_(std::exchange(other.text_, nullptr)),
        capacity_(std::exchange(other.capacity_, 0)),
        used_(std::exchange(other.used_, 0)) {}
  TextBuffer& operator=(TextBuffer&& other) noexcept {
    std::swap(text_, other.text_);
    std::swap(capacity_, other.capacity_);
    std::swap(used_, other.used_);
    return *this;
  }
  ~TextBuffer() { std::free(text_); }

  TextBuffer& operator+=(std::string_view piece) {
    if (piece.size() > room()) grow(piece.size());
    copy_bytes(text_ + used_, piece.data(), piece.size());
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
    if (more > room()) resize_room(used_ + more);
  }

  // Room for `size` bytes written straight through the pointer; `wrote` then keeps the
  // first `count` of them.
  char* room_for(std::size_t size) {
    if (size > room()) grow(size);
    return text_ + used_;
  }
  void wrote(std::size_t count) { used_ += count; }

  std::string_view view() const { return {text_, used_}; }
  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }

  // Hands the text over and starts again empty.
  std::string take() {
    std::string text(view());
    used_ = 0;
    return text;
  }

  // Hands the block holding the text (its first size() bytes) over without copying it, to be
  // freed with std::free; null when nothing was ever written. Starts again empty.
  char* release() {
    used_ = capacity_ = 0;
    return std::exchange(text_, nullptr);
  }

 private:
  std::size_t room() const { return capacity_ - used_; }
  void grow(std::size_t more) {
    const std::size_t doubled = capacity_ < 64 ? 64 : 2 * capacity_;
    resize_room(doubled < used_ + more ? used_ + more : doubled);
  }
  void resize_room(std::size_t capacity) {
    void* text = std::realloc(text_, capacity);
    if (!text) throw std::bad_alloc();
    text_ = static_cast<char*>(text);
    capacity_ = capacity;
  }

  char* text_ = nullptr;  // the text written so far, then room for more
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

}  // namespace corvane
