#pragma once
// One call from the page as the IPC transport delivers it, and the one way to answer it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.hpp"
#include "platform/result.hpp"

namespace corvane {

// Ordered, so that an answer keeps the key order its command writes.
using Json = nlohmann::ordered_json;
using Bytes = platform::Bytes;
// Request headers; names compare without regard to case.
using Headers = platform::Headers;

// How a Channel argument looks in the JSON arguments: {"__CORVANE_CHANNEL__": id}.
inline constexpr const char* kChannelKey = "__CORVANE_CHANNEL__";

struct RawBody {
  std::shared_ptr<const Bytes> bytes;
};

// The arguments: a JSON value (an object, when the page behaves) or raw bytes.
using IpcArgs = std::variant<Json, RawBody>;

// Answers a call exactly once; later answers are ignored. Safe to use from any thread.
class Responder {
 public:
  using Sink = std::function<void(Result<Json>)>;
  Responder() = default;
  explicit Responder(Sink sink);

  void resolve(Result<Json> answer) const;
  void ok(Json value) const { resolve(Result<Json>(std::move(value))); }
  void fail(std::string message) const { resolve(Result<Json>(Error{std::move(message)})); }
  bool answered() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// A channel the page created for one call; messages reach the page in the order sent,
// all before the call's answer.
class Channel {
 public:
  using Sender = std::function<void(std::uint64_t id, const Json& message)>;
  Channel() = default;
  Channel(std::uint64_t id, Sender sender) : id_(id), sender_(std::move(sender)) {}

  std::uint64_t id() const { return id_; }
  // A message that cannot be delivered is dropped.
  void send(const Json& message) const {
    if (sender_) sender_(id_, message);
  }

 private:
  std::uint64_t id_ = 0;
  Sender sender_;
};

struct IpcCall {
  std::string command;
  IpcArgs args = Json::object();
  Headers headers;
  // The calling window; null when the calling web view belongs to no window of ours.
  platform::Window* window = nullptr;
  Responder responder;
  // Makes the channel the page serialised under the given id.
  std::function<Channel(std::uint64_t id)> channel;
};

}  // namespace corvane
