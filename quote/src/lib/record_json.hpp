// Reading a Doc from JSON and writing any record as JSON, by the field lists of
// record_fields.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/json.hpp"
#include "lib/record_fields.hpp"
#include "lib/result.hpp"

namespace corvane {

// Reads the engine's input. Absent keys take their defaults, `pricing` (and each key it leaves
// out) the built-in pricing; unknown keys are ignored. A missing required key, a key given
// twice, a value of the wrong type or out of range is an error naming the key's dotted path
// and the line and column.
Result<Doc> read_doc(std::string_view text);

namespace detail {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
inline constexpr bool is_list = false;
template <class T>
inline constexpr bool is_list<std::vector<T>> = true;
template <class T, std::size_t N>
inline constexpr bool is_list<std::array<T, N>> = true;

template <class T>
void write_value(json::Writer& w, const T& value);

struct FieldWriter {
  json::Writer& w;

  template <class T>
  void operator()(std::string_view key, const T& value, Key rule = Key::plain) {
    if constexpr (is_optional<T>) {
      if (rule == Key::omit_absent && !value) return;
    }
    if constexpr (requires { value.empty(); }) {
      if (rule == Key::omit_empty && value.empty()) return;
    }
    if constexpr (std::is_same_v<T, Complexity>) {
      if (rule == Key::omit_normal && value == Complexity::normal) return;
    }
    if constexpr (std::is_same_v<T, bool>) {
      if (rule == Key::omit_false && !value) return;
    }
    w.key(key);
    write_value(w, value);
  }
};

template <class T>
void write_value(json::Writer& w, const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, json::Escaped>) {
    w.string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    w.boolean(value);
  } else if constexpr (std::is_same_v<T, double>) {
    w.number(value);
  } else if constexpr (std::is_integral_v<T>) {
    w.integer(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_enum_v<T>) {
    w.string(enum_name(value));
  } else if constexpr (is_optional<T>) {
    if (value)
      write_value(w, *value);
    else
      w.null();
  } else if constexpr (is_list<T>) {
    w.begin_array();
    for (const auto& element : value) write_value(w, element);
    w.end_array();
  } else {
    w.begin_object();
    FieldWriter fields_out{w};
    fields(fields_out, value);
    w.end_object();
  }
}

}  // namespace detail

// Appends one record (or list, text, number...) to a writer, keys in declared order.
template <class T>
void write_json(json::Writer& w, const T& value) {
  detail::write_value(w, value);
}

// One record as compact JSON.
template <class T>
std::string to_json(const T& value) {
  json::Writer w;
  write_json(w, value);
  return w.take();
}

}  // namespace corvane
