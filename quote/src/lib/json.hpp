// The engine's own JSON reader and writer. The reader keeps the position of every value so
// that record errors can name where they are, and refuses input that could harm the engine
// (deep nesting, invalid UTF-8, lone surrogates, numbers beyond the double range). The writer
// emits compact JSON in the order the caller writes keys, with numbers formatted the same way
// on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/result.hpp"
#include "lib/text_buffer.hpp"

namespace corvane::json {

// Deepest nesting of arrays and objects the reader accepts.
inline constexpr int max_depth = 128;

struct Position {
  std::uint32_t line = 1;
  std::uint32_t column = 1;  // counted in code points
};

// "line 3 column 14"
std::string describe(Position pos);

struct Value;
using Member = std::pair<std::string, Value>;

enum class Kind { null, boolean, number, string, array, object };

// "null", "a boolean", "a number", "a string", "an array", "an object"
std::string_view kind_name(Kind kind);

struct Value {
  Kind kind = Kind::null;
  Position pos;
  bool boolean = false;
  double number = 0;
  // Set for a number written without fraction or exponent that fits 64 bits.
  std::optional<std::int64_t> integer;
  // True when the number token had a fraction or an exponent.
  bool fractional = false;
  std::string text;              // the unescaped UTF-8 text of a string
  std::vector<Value> items;      // array elements
  std::vector<Member> members;   // object members in document order
};

// Reads one JSON text. The error names what went wrong and its line and column.
Result<Value> parse(std::string_view text);

// A text already escaped for a JSON string: written between the quotes as it stands.
struct Escaped {
  std::string contents;
};

// Writes compact JSON. Keys and values are appended in the order they are called.
class Writer {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void string(std::string_view text);
  void string(const Escaped& text);
  void number(double value);  // non-finite values are written as null
  void integer(std::int64_t value);
  void boolean(bool value);
  void null();
  // A value written as JSON already (by another Writer), as it stands; answers where it starts.
  std::size_t raw_value(std::string_view json);

  // Makes room for about `bytes` more at once.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::string_view text() const { return out_.view(); }
  std::string take() { return out_.take(); }
  TextBuffer take_buffer() { return std::move(out_); }

 private:
  void before_value();
  void quoted(std::string_view text);
  TextBuffer out_;
  std::vector<bool> first_;  // per open container: nothing written in it yet
  bool after_key_ = false;
};

}  // namespace corvane::json
