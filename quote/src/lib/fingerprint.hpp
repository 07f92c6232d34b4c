#pragma once
// A record's values in a binary form, the keys of what the engine keeps between previews.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/record_fields.hpp"

namespace corvane {

// A record's values in a binary form that two records share exactly when they hold the same
// values: texts and lists with their lengths, numbers by their bits (so -0 and 0, which the
// documents may show apart, differ), absent values marked. It walks the JSON form's field
// lists, and adds what a record keeps outside its JSON form.
class Fingerprint {
 public:
  explicit Fingerprint(std::string& out) : out_(out) {}

  template <class T>
  void operator()(std::string_view, const T& value, Key = Key::plain) {
    add(value);
  }

  void add(const std::string& text) {
    count(text.size());
    out_ += text;
  }
  void add(bool value) { out_ += value ? '\1' : '\0'; }
  void add(double value) { bits(value); }
  void add(std::uint32_t value) { bits(value); }
  void add(std::int32_t value) { bits(value); }
  template <class E>
    requires std::is_enum_v<E>
  void add(E value) {
    bits(static_cast<std::underlying_type_t<E>>(value));
  }
  template <class T>
  void add(const std::optional<T>& value) {
    add(value.has_value());
    if (value) add(*value);
  }
  template <class T>
  void add(const std::vector<T>& list) {
    count(list.size());
    for (const T& entry : list) add(entry);
  }
  template <class T, std::size_t N>
  void add(const std::array<T, N>& list) {
    for (const T& entry : list) add(entry);
  }
  template <class R>
    requires(std::is_class_v<R>)
  void add(const R& record) {
    fields(*this, record);
  }
  // The formula's pieces are kept in memory only; the item card writes them.
  void add(const ProcessCost& cost) {
    fields(*this, cost);
    add(cost.formula_segments);
  }
  void add(const FormulaSegment& segment) {
    add(segment.text);
    add(segment.path);
  }

  void count(std::size_t n) { bits(static_cast<std::uint64_t>(n)); }

 private:
  template <class T>
  void bits(T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out_.append(bytes, sizeof value);
  }
  std::string& out_;
};


}  // namespace corvane
