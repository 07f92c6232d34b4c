/*
 * Turns the loosely typed arguments of one IPC command into typed values or an error result. The
 * JSON getters look their key up through field, which first settles whether the body is a JSON
 * object, and then check the value's type before converting it, so a mismatch becomes an error and
 * not a JSON exception. raw_body skips that path because it wants the other kind of body. The
 * getters change no state, so they can be called in any order.
 */
#include "framework/args.hpp"

namespace corvane {

namespace {

// The default branch covers the signed, unsigned and floating-point kinds, so messages call them
// all "a number".
const char* type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::binary:
      return "bytes";
    case Json::value_t::discarded:
      return "nothing";
    default:
      return "a number";
  }
}

}  // namespace

// The command name is copied but the arguments are only referenced, so they must outlive this
// object.
Args::Args(std::string_view command, const IpcArgs& args) : command_(command), args_(args) {}

Error Args::invalid(std::string_view key, std::string_view why) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(why));
}

// Has three outcomes: an error when the body is no JSON object, a null pointer when the key is
// absent, and otherwise a pointer into the arguments.
Result<const Json*> Args::field(std::string_view key) const {
  const Json* object = std::get_if<Json>(&args_);
  if (object == nullptr)
    return fail("invalid args for command `" + command_ + "`: expected a JSON object, got bytes");
  if (!object->is_object())
    return fail("invalid args for command `" + command_ + "`: expected a JSON object, got " +
                type_name(*object));
  auto it = object->find(key);
  // An absent key is not an error here, so that each getter can decide. A key present with JSON
  // null gives a non-null pointer instead.
  if (it == object->end()) return static_cast<const Json*>(nullptr);
  return &*it;
}

Result<bool> Args::boolean(std::string_view key) const {
  auto f = field(key);
  if (!f) return Error{f.error()};
  // Only an absent key counts as missing; an explicit null falls through to the type check and
  // reports "got null".
  if (*f == nullptr) return invalid(key, "missing required key");
  if (!(*f)->is_boolean()) return invalid(key, std::string("expected a boolean, got ") + type_name(**f));
  return (*f)->get<bool>();
}

Result<std::optional<bool>> Args::optional_boolean(std::string_view key) const {
  auto f = field(key);
  if (!f) return Error{f.error()};
  if (*f == nullptr || (*f)->is_null()) return std::optional<bool>{};
  if (!(*f)->is_boolean()) return invalid(key, std::string("expected a boolean, got ") + type_name(**f));
  return std::optional<bool>((*f)->get<bool>());
}

Result<std::string> Args::text(std::string_view key) const {
  auto f = field(key);
  if (!f) return Error{f.error()};
  if (*f == nullptr) return invalid(key, "missing required key");
  if (!(*f)->is_string()) return invalid(key, std::string("expected a string, got ") + type_name(**f));
  return (*f)->get<std::string>();
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  auto f = field(key);
  if (!f) return Error{f.error()};
  if (*f == nullptr || (*f)->is_null()) return std::optional<std::string>{};
  if (!(*f)->is_string())
    return invalid(key, std::string("expected a string or null, got ") + type_name(**f));
  return std::optional<std::string>((*f)->get<std::string>());
}

Result<std::uint64_t> Args::unsigned_integer(std::string_view key) const {
  auto f = field(key);
  if (!f) return Error{f.error()};
  if (*f == nullptr) return invalid(key, "missing required key");
  // A float such as 5.0 is refused, as is -1. The signed read also turns values from
  // 9223372036854775808 upwards negative, so the largest accepted value is 9223372036854775807.
  if (!(*f)->is_number_integer() || (*f)->get<std::int64_t>() < 0)
    return invalid(key, std::string("expected a non-negative integer, got ") + type_name(**f));
  return (*f)->get<std::uint64_t>();
}

Result<std::vector<std::string>> Args::texts(std::string_view key) const {
  auto f = field(key);
  if (!f) return Error{f.error()};
  if (*f == nullptr) return invalid(key, "missing required key");
  if (!(*f)->is_array())
    return invalid(key, std::string("expected an array of strings, got ") + type_name(**f));
  std::vector<std::string> out;
  for (const auto& item : **f) {
    // One element of another type rejects the whole list; an empty array gives an empty vector.
    if (!item.is_string()) return invalid(key, "expected an array of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

const Json& Args::any(std::string_view key) const {
  // Static, so the returned reference stays valid after the call. A body that is not a JSON object
  // also ends here, without an error.
  static const Json missing;
  auto f = field(key);
  if (!f || *f == nullptr) return missing;
  return **f;
}

Result<Channel> Args::channel(std::string_view key, const IpcCall& call) const {
  auto f = field(key);
  if (!f) return Error{f.error()};
  if (*f == nullptr) return invalid(key, "missing required key");
  const Json& v = **f;
  auto id = v.is_object() ? v.find(kChannelKey) : v.end();
  // The order matters: the iterator is dereferenced only once it is known to point at a member.
  if (!v.is_object() || id == v.end() || !id->is_number_integer() || id->get<std::int64_t>() < 0)
    return invalid(key, "expected a Channel");
  if (!call.channel) return invalid(key, "channels are not available here");
  return call.channel(id->get<std::uint64_t>());
}

Result<RawBody> Args::raw_body() const {
  // A raw body whose bytes are unset is refused like a JSON one, so callers need not test for it.
  if (const RawBody* raw = std::get_if<RawBody>(&args_); raw != nullptr && raw->bytes) return *raw;
  return fail("invalid args for command `" + command_ + "`: expected a raw byte body");
}

}  // namespace corvane
