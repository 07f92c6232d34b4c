/*
 * Turns a page's request into a command call and the command's result into a response. handle lets
 * admit check the request, decodes the command name, builds the arguments, and offers the call to
 * the program's own commands and then to the plugins. Channel messages and the answer may come
 * from any thread; both go through post_, which keeps them in order. CallChannels counts the
 * messages so that a successful answer can carry the totals.
 */
#include "framework/ipc_router.hpp"

#include <sys/random.h>

#include <cstdio>

#include "framework/bridge_script.hpp"
#include "framework/fs_plugin.hpp"

namespace corvane {

namespace {

// Compares in time independent of where the texts differ.
bool same_secret(std::string_view a, std::string_view b) {
  // Only a difference in length ends the comparison early. The loop gathers differences with OR
  // and runs to the end instead of returning at the first mismatch.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string_view path_of(std::string_view uri) {
  // The uri must begin with kAppOrigin, since remove_prefix does not check the length.
  uri.remove_prefix(kAppOrigin.size());
  auto end = uri.find_first_of("?#");
  return end == std::string_view::npos ? uri : uri.substr(0, end);
}

}  // namespace

bool is_app_uri(std::string_view uri) {
  return uri.size() > kAppOrigin.size() && uri.substr(0, kAppOrigin.size()) == kAppOrigin &&
         uri[kAppOrigin.size()] == '/';
}

bool is_ipc_uri(std::string_view uri) {
  return is_app_uri(uri) && path_of(uri).substr(0, kIpcPath.size()) == kIpcPath;
}

std::string make_run_key() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // getrandom may deliver fewer bytes than asked or fail when a signal interrupts it, so the
    // loop goes on from got until all 32 are filled.
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string key;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    key += hex;
  }
  return key;
}

Channel CallChannels::make(std::uint64_t id) {
  // The sender holds a bare this, so a Channel must not send once its CallChannels is gone. In
  // handle, the responder's sink shares ownership of it.
  return Channel(id, [this](std::uint64_t channel, const Json& message) {
    // The lock covers both the count and the delivery, so concurrent senders hand over one message
    // at a time. deliver_ must not send on a channel of the same call, or it would wait for this
    // lock forever.
    std::lock_guard lock(mutex_);
    ++counts_[channel];
    deliver_(channel, message);
  });
}

Json CallChannels::counts() const {
  std::lock_guard lock(mutex_);
  Json out = Json::object();
  // A channel that was made but never sent anything has no entry. Two messages on channel 7 alone
  // give {"7":2}.
  for (auto [id, n] : counts_) out[std::to_string(id)] = n;
  return out;
}

IpcReply text_reply(int status, std::string text) {
  return IpcReply{status, "text/plain; charset=utf-8", std::move(text), {}};
}

IpcRouter::IpcRouter(std::string run_key, PluginCommands* plugins, Post post, RunScript run_script)
    : key_(std::move(run_key)),
      plugins_(plugins),
      post_(std::move(post)),
      run_script_(std::move(run_script)) {}

// The checks run in order, and the first that fails supplies the text of the 400 answer.
Result<void> IpcRouter::admit(const platform::SchemeRequest& request) const {
  auto key = request.headers.find(kKeyHeader);
  if (key == request.headers.end() || !same_secret(key->second, key_))
    return fail("IPC request refused: bad key");
  if (!request.from_own_origin || !is_app_uri(request.page_uri))
    return fail("IPC request refused: the page is not the program's own");
  // Same-origin requests on our scheme carry no Origin; one that does must be ours.
  if (auto origin = request.headers.find("origin");
      origin != request.headers.end() && origin->second != kAppOrigin)
    return fail("IPC request refused: foreign origin");
  if (request.window == nullptr || request.window_label != "main")
    return fail("IPC request refused: not the main window");
  if (request.method != "POST") return fail("IPC request refused: IPC requests are POST requests");
  return {};
}

namespace {

constexpr int kMaxDepth = 128;

// Parses a command's JSON arguments. Nesting is counted while parsing, before any value is
// built: copying or even destroying a value nested some ten thousand levels deep overflows the
// stack.
Result<Json> parse_arguments(const std::string& command, const Bytes& body) {
  bool too_deep = false;
  auto depth_guard = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    // `depth` counts the containers around the one that opens; once too deep, nothing is kept.
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // The outermost container opens at depth 0, so 128 nested arrays pass and the 129th, opening
    // at depth 128, sets the flag.
    if (opens && depth >= kMaxDepth) too_deep = true;
    return !too_deep;
  };
  // The final false turns exceptions off: malformed text, an empty body included, comes back as a
  // discarded value.
  Json parsed = Json::parse(body.begin(), body.end(), depth_guard, false);
  // This test comes first because the guard's refusal can leave the result discarded as well,
  // which would then be reported as invalid JSON.
  if (too_deep)
    return fail("invalid args for command `" + command + "`: nested deeper than " + std::to_string(kMaxDepth) +
                " levels");
  if (parsed.is_discarded()) return fail("the IPC request body is not valid JSON");
  return parsed;
}

platform::SchemeResponse to_response(const IpcReply& reply) {
  platform::SchemeResponse response;
  response.status = reply.status;
  response.headers = reply.headers;
  // Set after the reply's own headers are copied, so these two values win over entries of the same
  // name.
  response.headers["Content-Type"] = reply.content_type;
  response.headers["Cache-Control"] = "no-store";
  response.body.assign(reply.body.begin(), reply.body.end());
  return response;
}

}  // namespace

void IpcRouter::handle(platform::SchemeRequest request, platform::SchemeResponder respond) {
  if (auto admitted = admit(request); !admitted)
    return respond(to_response(text_reply(400, admitted.error())));

  // The uri must start with the origin and kIpcPath. The query is cut off before decoding, so an
  // escaped "?" stays part of the name: ".../ipc/fs.open?x=1" yields "fs.open".
  auto command = percent_decode(path_of(request.uri).substr(kIpcPath.size()));
  if (!command || command->empty())
    return respond(to_response(text_reply(400, "IPC request without a command name")));
  // A body over the cap never reaches a command; a web bundle that large is refused in the
  // installer's own words.
  if (request.body_too_large)
    return respond(to_response(text_reply(400, *command == "web_update_install"
                                                   ? "the bundle is too large"
                                                   : "IPC request refused: the body is larger than 512 MiB")));

  IpcCall call;
  call.command = *command;
  call.window = request.window;
  auto content_type = request.headers.find("content-type");
  // A prefix test, so "application/json; charset=utf-8" counts as JSON too. Other non-empty bodies
  // are passed on raw, and an empty one leaves the arguments as an empty object.
  bool json = content_type != request.headers.end() && content_type->second.rfind("application/json", 0) == 0;
  if (json) {
    auto args = parse_arguments(*command, request.body);
    if (!args) return respond(to_response(text_reply(400, args.error())));
    call.args = std::move(*args);
  } else if (!request.body.empty()) {
    call.args = RawBody{std::make_shared<const Bytes>(std::move(request.body))};
  }
  call.headers = std::move(request.headers);
  // Commands receive the request's headers, but not the run's key.
  call.headers.erase(kKeyHeader);

  // Channel messages and the answer travel through the same ordered queue of the event loop.
  const std::string label = request.window_label;
  auto channels = std::make_shared<CallChannels>(
      [post = post_, run = run_script_, label](std::uint64_t id, const Json& m) {
        std::string script = channel_delivery(id, m.dump(-1, ' ', true, Json::error_handler_t::replace));
        post([run, label, script = std::move(script)] { run(label, script); });
      });
  call.channel = [channels](std::uint64_t id) { return channels->make(id); };
  // This sink runs on whatever thread the command answers from, so it only builds the response
  // there and posts the sending. Errors become status 400 with plain text and no channel counts.
  call.responder = Responder([channels, respond, post = post_](Result<Json> answer) {
    IpcReply reply = text_reply(400, answer ? std::string() : answer.error());
    if (answer) {
      reply =
          IpcReply{200, "application/json", answer->dump(-1, ' ', false, Json::error_handler_t::replace), {}};
      if (Json counts = channels->counts(); !counts.empty())
        reply.headers[kChannelCountsHeader] = counts.dump();
    }
    post([respond, response = to_response(reply)]() mutable { respond(std::move(response)); });
  });

  Caller caller{request.window_label, true};
  // The program's commands are asked first, so they can take a name a plugin also has. The grant
  // check is made inside plugins_->handle and covers only what gets that far.
  if (app_commands_ && app_commands_(call)) return;
  if (plugins_ != nullptr && plugins_->handle(call, caller)) return;
  call.responder.fail("command " + call.command + " not found");
}

}  // namespace corvane
