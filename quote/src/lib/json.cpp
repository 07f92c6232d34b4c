/*
 * Reads JSON text into a tree of values and writes JSON into a buffer, two halves that share no
 * state. The reader makes one pass by recursive descent, moving a byte offset and a line and
 * column position together. The first failure stores its message with a position, and a false
 * result then travels up through the callers to `run`, which returns that message as the error.
 * The writer checks no grammar: its caller pairs begin with end and gives each key one value,
 * while `before_value` works out the commas from a stack of open containers.
 */
#include "lib/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "lib/byte_scan.hpp"
#include "lib/escape_table.hpp"
#include "lib/json_escapes.hpp"
#include "lib/number_text.hpp"

namespace corvane::json {

std::string describe(Position pos) {
  return "line " + std::to_string(pos.line) + " column " + std::to_string(pos.column);
}

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::null: return "null";
    case Kind::boolean: return "a boolean";
    case Kind::number: return "a number";
    case Kind::string: return "a string";
    case Kind::array: return "an array";
    case Kind::object: return "an object";
  }
  return "a value";
}

namespace {

// What ends a run of a string's plain ASCII characters: a control character, the closing
// quote, an escape or the start of a multi-byte sequence.
bool ends_ascii_run(unsigned char c) { return c < 0x20 || c >= 0x80 || c == '"' || c == '\\'; }

// The same test on a whole word. `ascii_run` hands both forms to one scan, so a byte added to one
// must be added to the other.
byte_scan::Word any_ends_ascii_run(byte_scan::Word word) {
  return byte_scan::any_below(word, 0x20) | byte_scan::any_high(word) |
         byte_scan::any_equal(word, '"') | byte_scan::any_equal(word, '\\');
}

// Indexed by the exponent. The table stops at 22 because 5^22 still fits a double's 53-bit
// significand and 5^23 does not.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};  // all exact

// The value of a number token (already checked) with at most 15 significant digits and a
// decimal exponent within ±22, as strtod reads it: the digits and the power of ten are exact
// doubles, so the one multiplication or division between them rounds correctly. Other
// tokens are left to strtod.
std::optional<double> exact_decimal(std::string_view token) {
  // The token must not be empty and must already follow the number grammar. For 0.0120 the digits
  // collect to 120 and the exponent to -4, giving 120 / 10^4 = 0.012.
  std::size_t at = 0;
  const bool negative = token[0] == '-';
  if (negative) ++at;
  std::uint64_t digits = 0;
  int significant = 0, exponent = 0;
  auto digit = [&](char c, bool fraction) {
    if (digits == 0 && c == '0') {
      exponent -= fraction;  // a leading zero only moves the point
      return true;
    }
    // Fifteen digits stay below 2^53, so the later conversion to double is exact. Trailing zeros
    // count too: 1000000000000000 has sixteen digits and goes to strtod.
    if (++significant > 15) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    exponent -= fraction;
    return true;
  };
  for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at)
    if (!digit(token[at], false)) return std::nullopt;
  if (at < token.size() && token[at] == '.')
    for (++at; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at)
      if (!digit(token[at], true)) return std::nullopt;
  // In a checked token, what is left after the digits can only start with `e` or `E`, which is
  // stepped over unread.
  if (at < token.size()) {  // the exponent part
    ++at;
    const bool minus = token[at] == '-';
    if (token[at] == '-' || token[at] == '+') ++at;
    int written = 0;
    for (; at < token.size(); ++at) {
      written = written * 10 + (token[at] - '0');
      // Stops a long exponent from overflowing the int. Even a zero such as 0e5000 leaves here,
      // and strtod reads it.
      if (written > 1000) return std::nullopt;
    }
    exponent += minus ? -written : written;
  }
  // Answered before the range test, since zero times a power of ten is zero; the sign is kept as
  // -0.
  if (digits == 0) return negative ? -0.0 : 0.0;
  if (exponent < -22 || exponent > 22) return std::nullopt;
  double value = static_cast<double>(digits);
  // Divides by the exact positive power, because negative powers of ten are not exact doubles and
  // multiplying by one would round twice. For 1.5e3 the digits are 15 and the exponent -1 + 3 = 2,
  // so 15 * 100 = 1500.
  value = exponent < 0 ? value / kPow10[-exponent] : value * kPow10[exponent];
  return negative ? -value : value;
}

// Holds a view, so the text must outlive the parser, and serves one `run`. Once a method has
// returned false its caller must return as well: going on could replace the first error with a
// later, misleading one.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Exactly one value is accepted, with white space around it. Empty or blank input fails inside
  // `value`, which finds no byte to start from.
  Result<Value> run() {
    skip_space();
    Value root;
    if (!value(root, 0)) return Error{error_};
    skip_space();
    if (at_ < text_.size()) return fail("trailing characters after the JSON value");
    return root;
  }

 private:
  Error fail(std::string what) { return fail_at(what, pos_); }
  Error fail_at(const std::string& what, Position pos) {
    error_ = what + " at " + describe(pos);
    return Error{error_};
  }
  bool failed(const std::string& what) {
    fail(what);
    return false;
  }

  bool done() const { return at_ >= text_.size(); }
  // Needs `done()` to be false. The unsigned result lets bytes from 0x80 up compare as large
  // values, not negative ones.
  unsigned char peek() const { return static_cast<unsigned char>(text_[at_]); }

  // Moves over one byte, counting a column per code point (continuation bytes add none).
  void advance() {
    unsigned char c = peek();
    ++at_;
    if (c == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++pos_.column;
    }
  }

  void skip_space() {
    while (!done() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      advance();
  }

  bool literal(std::string_view word) {
    // `substr` clips at the end of the text, so a cut-off word such as `tru` is a mismatch and not
    // a read past the end. What follows the word is left to the caller: in `truex` the `x` is
    // refused there.
    if (text_.substr(at_, word.size()) != word)
      return failed("invalid literal, expected `" + std::string(word) + "`");
    for (std::size_t i = 0; i < word.size(); ++i) advance();
    return true;
  }

  // Expects the cursor past any white space and `out` freshly made, since `false` sets the kind
  // but not the boolean. `depth` counts the containers already open around this value.
  bool value(Value& out, int depth) {
    if (done()) return failed("unexpected end of input, expected a value");
    out.pos = pos_;
    switch (peek()) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"':
        out.kind = Kind::string;
        return string(out.text);
      case 't':
        out.kind = Kind::boolean;
        out.boolean = true;
        return literal("true");
      case 'f':
        out.kind = Kind::boolean;
        return literal("false");
      case 'n':
        out.kind = Kind::null;
        return literal("null");
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(out);
        return failed("unexpected character, expected a value");
    }
  }

  bool enter(int depth) {
    // Bounds the recursion, and so the stack a deeply nested text can use. It is tested before the
    // bracket is passed, so the error points at the bracket.
    if (depth > max_depth)
      return failed("nesting deeper than " + std::to_string(max_depth) + " levels");
    advance();
    skip_space();
    return true;
  }

  bool array(Value& out, int depth) {
    out.kind = Kind::array;
    if (!enter(depth)) return false;
    if (!done() && peek() == ']') {
      advance();
      return true;
    }
    for (;;) {
      // The element is read in place. The reference stays valid because nested calls add to the
      // element's own lists, not to this one.
      out.items.emplace_back();
      if (!value(out.items.back(), depth)) return false;
      skip_space();
      if (done()) return failed("unexpected end of input, expected `,` or `]`");
      if (peek() == ']') {
        advance();
        return true;
      }
      if (peek() != ',') return failed("expected `,` or `]`");
      advance();
      // The loop goes straight back to `value`, which is how `[1,]` is refused: `]` cannot start a
      // value.
      skip_space();
    }
  }

  bool object(Value& out, int depth) {
    out.kind = Kind::object;
    if (!enter(depth)) return false;
    if (!done() && peek() == '}') {
      advance();
      return true;
    }
    for (;;) {
      if (done()) return failed("unexpected end of input, expected a key");
      if (peek() != '"') return failed("expected a key in double quotes");
      // Members are appended without looking for an equal key, so duplicates stay, in the order of
      // the text.
      out.members.emplace_back();
      Member& member = out.members.back();
      if (!string(member.first)) return false;
      skip_space();
      if (done() || peek() != ':') return failed("expected `:`");
      advance();
      skip_space();
      if (!value(member.second, depth)) return false;
      skip_space();
      if (done()) return failed("unexpected end of input, expected `,` or `}`");
      if (peek() == '}') {
        advance();
        return true;
      }
      if (peek() != ',') return failed("expected `,` or `}`");
      advance();
      skip_space();
    }
  }

  // Takes code points up to U+10FFFF that are not surrogates, which `escape` has ensured. U+00E9
  // becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Four hex digits after "\u"; the cursor stands on the first one.
  bool hex4(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      if (done()) return failed("unexpected end of input in a \\u escape");
      unsigned char c = peek();
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      // The cursor has not moved past the bad character, so the error position is that character's
      // own.
      if (digit < 0) return failed("invalid \\u escape");
      out = out * 16 + static_cast<std::uint32_t>(digit);
      advance();
    }
    return true;
  }

  bool escape(std::string& out) {
    // Kept so that a bad escape or lone surrogate is reported at its backslash, not where reading
    // stopped.
    Position start = pos_;
    advance();  // the backslash
    if (done()) return failed("unexpected end of input in an escape");
    unsigned char c = peek();
    advance();
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: fail_at("invalid escape", start); return false;
    }
    std::uint32_t cp;
    if (!hex4(cp)) return false;
    // A low surrogate has meaning only after a high one, so one met first is refused.
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      fail_at("lone surrogate in a \\u escape", start);
      return false;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(at_, 2) != "\\u") {
        fail_at("lone surrogate in a \\u escape", start);
        return false;
      }
      advance();
      advance();
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) {
        fail_at("lone surrogate in a \\u escape", start);
        return false;
      }
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  // One UTF-8 sequence copied as is, refusing overlong forms, surrogates and values
  // beyond U+10FFFF.
  bool utf8(std::string& out) {
    // `min` is the smallest code point that needs this length. The leads C0 and C1 could only
    // begin overlong forms, so they match no range.
    unsigned char lead = peek();
    int extra;
    std::uint32_t cp, min;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      return failed("invalid UTF-8");
    }
    // Tested before the loop so that it cannot read past the end; the lead and `extra` more bytes
    // must be there.
    if (text_.size() - at_ <= static_cast<std::size_t>(extra)) return failed("invalid UTF-8");
    for (int i = 1; i <= extra; ++i) {
      unsigned char c = static_cast<unsigned char>(text_[at_ + static_cast<std::size_t>(i)]);
      if ((c & 0xC0) != 0x80) return failed("invalid UTF-8");
      cp = (cp << 6) | (c & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is overlong; ED A0 80 decodes to the surrogate D800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return failed("invalid UTF-8");
    out.append(text_.substr(at_, static_cast<std::size_t>(extra) + 1));
    for (int i = 0; i <= extra; ++i) advance();
    return true;
  }

  // Copies the plain ASCII characters from the cursor on: one column each, no line break.
  void ascii_run(std::string& out) {
    // `string` calls this on a plain byte, so the run is never empty and its loop moves on. A
    // newline ends the run, which is why the column can be raised by the length without `advance`.
    const std::size_t end =
        byte_scan::plain_run_end(text_, at_, any_ends_ascii_run, ends_ascii_run);
    out.append(text_.substr(at_, end - at_));
    pos_.column += static_cast<std::uint32_t>(end - at_);
    at_ = end;
  }

  // The cursor must stand on the opening quote. Decoded text is appended to `out`, so keys and
  // values alike start from an empty string.
  bool string(std::string& out) {
    advance();  // the opening quote
    for (;;) {
      if (done()) return failed("unexpected end of input in a string");
      unsigned char c = peek();
      if (c == '"') {
        advance();
        return true;
      }
      if (c == '\\') {
        if (!escape(out)) return false;
      } else if (c < 0x20) {
        return failed("control character in a string");
      } else if (c < 0x80) {
        ascii_run(out);
      } else if (!utf8(out)) {
        return false;
      }
    }
  }

  bool digits() {
    if (done() || peek() < '0' || peek() > '9') return failed("invalid number");
    while (!done() && peek() >= '0' && peek() <= '9') advance();
    return true;
  }

  bool number(Value& out) {
    out.kind = Kind::number;
    const std::size_t start = at_;
    if (peek() == '-') advance();
    // A leading zero is the whole integer part: in `012` the number ends after the 0, and the
    // caller refuses the 1.
    if (!done() && peek() == '0') {
      advance();
    } else if (!digits()) {
      return false;
    }
    if (!done() && peek() == '.') {
      out.fractional = true;
      advance();
      if (!digits()) return false;
    }
    if (!done() && (peek() == 'e' || peek() == 'E')) {
      // An exponent marks the number as fractional too, so 1e3 gets no `integer` although its
      // value is whole.
      out.fractional = true;
      advance();
      if (!done() && (peek() == '+' || peek() == '-')) advance();
      if (!digits()) return false;
    }
    const std::string_view token = text_.substr(start, at_ - start);
    if (auto exact = exact_decimal(token))
      out.number = *exact;
    else
      out.number = std::strtod(std::string(token).c_str(), nullptr);
    // A token such as 1e999 overflows to infinity in strtod; the error points at the number's
    // first character.
    if (!std::isfinite(out.number)) {
      fail_at("number out of range", out.pos);
      return false;
    }
    if (!out.fractional) {
      std::int64_t whole = 0;
      auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), whole);
      // A whole number outside the int64 range is no error: `integer` is left unset and `number`
      // holds the nearest double.
      if (ec == std::errc() && end == token.data() + token.size()) out.integer = whole;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  Position pos_;
  std::string error_;
};

}  // namespace

Result<Value> parse(std::string_view text) { return Parser(text).run(); }

// Runs before each key and value. For {"a":1,"b":2} the key `a` finds the object's flag true and
// clears it, the value 1 only clears `after_key_`, and the key `b` finds the flag false and writes
// the comma. At the top level the stack is empty and no comma is written.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

// Takes JSON already written, unchecked. The returned offset is read after the comma, so it marks
// the value's own first byte.
std::size_t Writer::raw_value(std::string_view json) {
  before_value();
  const std::size_t start = out_.size();
  out_ += json;
  return start;
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  // Pushed after `before_value`, which must see the enclosing container's flag and not this one's.
  first_.push_back(true);
}

// Must close the container opened last: popping drops its flag, so the next comma is decided by
// the one around it.
void Writer::end_object() {
  out_ += '}';
  first_.pop_back();
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  first_.push_back(true);
}

void Writer::end_array() {
  out_ += ']';
  first_.pop_back();
}

void Writer::key(std::string_view name) {
  before_value();
  quoted(name);
  out_ += ':';
  // Makes the value that follows skip the comma test.
  after_key_ = true;
}

void Writer::string(std::string_view text) {
  before_value();
  quoted(text);
}

// The contents must already be escaped for a JSON string, as they are copied unchanged between the
// quotes.
void Writer::string(const Escaped& text) {
  before_value();
  out_ += '"';
  out_ += text.contents;
  out_ += '"';
}

void Writer::quoted(std::string_view text) {
  out_ += '"';
  // The word test must flag at least the bytes the table rewrites; one it missed would be stored
  // unescaped.
  escape_append(out_, text, any_needs_escape, kStringEscapes);
  out_ += '"';
}

void Writer::number(double value) {
  before_value();
  // The view is appended within the same expression, while the temporary that
  // `format_number_in_place` returns is still alive.
  out_ += format_number_in_place(value).view();
}

void Writer::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void Writer::null() {
  before_value();
  out_ += "null";
}

}  // namespace corvane::json
