/*
 * Turns JSON text into a Doc by walking the parsed values alongside the C++ types. Reader::read
 * picks its branch from the target type at compile time; for a record it passes a FieldReader to
 * the `fields` list, whose calls lead back into read, so the two recurse together down the
 * document. The first failure is stored in the Reader and makes the remaining fields return at
 * once. read_doc parses first, then reads, and answers with the finished Doc or that one error
 * text.
 */
#include "lib/record_json.hpp"

#include <limits>

#include "lib/builtin_pricing.hpp"
#include "lib/number_text.hpp"

namespace corvane {
namespace {

using json::Kind;
using json::Value;

// Where a value sits in the document: a chain of keys and indices up to the document itself
// (a null chain), spelled out only when an error names it.
struct Path {
  // Points at a Path in a caller's stack frame, so a Path must not outlive the read call that
  // built it.
  const Path* parent;
  std::string_view key;  // empty for an index
  std::size_t index = 0;
};

// Recurses to the outermost part first. The dot goes only before a part that has a parent, so the
// text never starts with one.
void spell(std::string& out, const Path* path) {
  if (!path) return;
  spell(out, path->parent);
  if (path->parent) out += '.';
  if (path->key.empty())
    out += std::to_string(path->index);
  else
    out += path->key;
}

// "draft.items.0.quantity"; "" for the document.
std::string spelled(const Path* path) {
  std::string out;
  spell(out, path);
  return out;
}

// A record read from JSON starts from this value; the keys the JSON gives replace its fields.
// A given `pricing` is laid over the built-in one, so its absent keys keep the built-in
// values, while every nested record or list it gives replaces the built-in one whole.
template <class T>
T fresh() {
  if constexpr (std::is_same_v<T, Pricing>)
    return builtin_pricing();
  else if constexpr (std::is_same_v<T, Doc>)
    return Doc{Draft{}, builtin_pricing()};
  else
    return T{};
}

class Reader {
 public:
  const std::string& error() const { return error_; }

  // On false the error is already stored. A record target may then be half filled, while a list or
  // optional target keeps its former value.
  template <class T>
  bool read(const Value& node, T& out, const Path* path) {
    if constexpr (std::is_same_v<T, std::string>) {
      if (!expect(node, Kind::string, path)) return false;
      out = node.text;
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!expect(node, Kind::boolean, path)) return false;
      out = node.boolean;
    } else if constexpr (std::is_same_v<T, double>) {
      if (!expect(node, Kind::number, path)) return false;
      out = node.number;
    } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t>) {
      if (!expect(node, Kind::number, path)) return false;
      return whole(node, out, path);
    } else if constexpr (std::is_enum_v<T>) {
      return name_of_set(node, out, path);
    } else if constexpr (detail::is_optional<T>) {
      // Only an optional takes null; for the other types null fails the kind check.
      if (node.kind == Kind::null) {
        out.reset();
        return true;
      }
      typename T::value_type inner = fresh<typename T::value_type>();
      if (!read(node, inner, path)) return false;
      out = std::move(inner);
    } else if constexpr (std::is_same_v<T, std::array<double, 2>>) {
      // Must stand before the list branch: is_list also matches std::array, which has no reserve
      // or push_back.
      if (!expect(node, Kind::array, path)) return false;
      if (node.items.size() != 2)
        return fail("invalid length at `" + spelled(path) + "`: expected 2 numbers, found " +
                        std::to_string(node.items.size()),
                    node.pos);
      for (std::size_t i = 0; i < 2; ++i) {
        const Path element{path, {}, i};
        if (!read(node.items[i], out[i], &element)) return false;
      }
    } else if constexpr (detail::is_list<T>) {
      if (!expect(node, Kind::array, path)) return false;
      // Filled aside and moved in at the end, so a bad element leaves `out` as it was.
      T list;
      list.reserve(node.items.size());
      for (std::size_t i = 0; i < node.items.size(); ++i) {
        list.push_back(fresh<typename T::value_type>());
        const Path element{path, {}, i};
        if (!read(node.items[i], list.back(), &element)) return false;
      }
      out = std::move(list);
    } else {
      if (!expect(node, Kind::object, path)) return false;
      // Resets the record before its keys are laid over it: a `pricing.terms` that gives only
      // `payment` ends with the other terms empty, not built-in.
      out = fresh<T>();
      FieldReader fields_in{*this, node, path};
      fields(fields_in, out);
      // The field calls return nothing, so the stored error is the only sign of failure.
      return error_.empty();
    }
    return true;
  }

  bool fail(std::string what, json::Position pos) {
    // Keeps the first error and drops later ones. It returns false so that callers can fail and
    // return in one statement.
    if (error_.empty()) error_ = std::move(what) + " at " + json::describe(pos);
    return false;
  }

 private:
  struct FieldReader {
    Reader& reader;
    const Value& object;
    const Path* path;

    template <class T>
    void operator()(std::string_view key, T& member, Key rule = Key::plain) {
      if (!reader.error_.empty()) return;
      const Path here{path, key};
      const Value* found = nullptr;
      // Runs through all members instead of stopping at the first match, which is how a duplicate
      // shows up. Names that match no declared key are skipped, even when repeated.
      for (const auto& [name, value] : object.members) {
        if (name != key) continue;
        if (found) {
          reader.fail("duplicate key `" + spelled(&here) + "`", value.pos);
          return;
        }
        found = &value;
      }
      if (!found) {
        // The other rules make no difference here: the member keeps the value it got from fresh().
        if (rule == Key::required)
          reader.fail("missing key `" + spelled(&here) + "` in the object", object.pos);
        return;
      }
      reader.read(*found, member, &here);
    }
  };

  static std::string where(const Path* path) {
    return path ? "`" + spelled(path) + "`" : "the document";
  }

  bool expect(const Value& node, Kind kind, const Path* path) {
    if (node.kind == kind) return true;
    return fail("invalid type at " + where(path) + ": expected " +
                    std::string(json::kind_name(kind)) + ", found " +
                    std::string(json::kind_name(node.kind)),
                node.pos);
  }

  // The range is checked before the cast, so 4294967296 for a uint32 is an error and does not wrap
  // to 0.
  template <class T>
  bool whole(const Value& node, T& out, const Path* path) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    if (!node.fractional && node.integer && *node.integer >= lo && *node.integer <= hi) {
      out = static_cast<T>(*node.integer);
      return true;
    }
    return fail("invalid value at " + where(path) + ": expected a whole number from " +
                    std::to_string(lo) + " to " + std::to_string(hi) + ", found " +
                    format_number(node.number),
                node.pos);
  }

  // The index of the matching name becomes the enumerator, so EnumNames must follow the enum's
  // declared order: index 3 reads as Method::area. The match is exact, and `list` is complete only
  // when nothing matched.
  template <class E>
  bool name_of_set(const Value& node, E& out, const Path* path) {
    if (!expect(node, Kind::string, path)) return false;
    const auto& names = EnumNames<E>::names;
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (node.text == names[i]) {
        out = static_cast<E>(i);
        return true;
      }
      list += (i ? ", " : "") + std::string(names[i]);
    }
    return fail("invalid value at " + where(path) + ": expected one of " + list + ", found \"" +
                    node.text + "\"",
                node.pos);
  }

  std::string error_;
};

}  // namespace

Result<Doc> read_doc(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return Error{parsed.error()};
  Doc doc;
  Reader reader;
  // The null path stands for the document itself. Whatever `doc` held before is replaced by
  // fresh<Doc>().
  if (!reader.read(*parsed, doc, nullptr)) return Error{reader.error()};
  return doc;
}

}  // namespace corvane
