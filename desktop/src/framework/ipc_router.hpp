#pragma once
// The IPC transport: a POST to the reserved path of our scheme names the command; the body is
// its JSON arguments or raw bytes. Requests are refused unless they carry this run's key and
// come from a page of our origin in the window "main".

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/ipc.hpp"
#include "framework/plugin_commands.hpp"

namespace corvane {

inline constexpr std::string_view kAppOrigin = "corvane://localhost";
// Path prefix of IPC requests on our scheme, ahead of every asset path.
inline constexpr std::string_view kIpcPath = "/__corvane__/ipc/";
// The request header carrying the run's key.
inline constexpr const char* kKeyHeader = "x-corvane-key";
// The answer's header telling the page how many messages each of the call's channels was sent.
inline constexpr const char* kChannelCountsHeader = "x-corvane-channels";

struct IpcReply {
  int status = 200;
  std::string content_type;
  std::string body;
  Headers headers;
};

// True for corvane://localhost/<path> exactly (no user, port or other host).
bool is_app_uri(std::string_view uri);
bool is_ipc_uri(std::string_view uri);

// A fresh random key for this run, as 64 hexadecimal digits.
std::string make_run_key();

// Counts what each channel of one call was sent, so that the page can wait for every message
// before it takes the answer.
class CallChannels {
 public:
  // deliver(channel id, message) must hand the message to the page in call order; it is
  // called on whatever thread sends.
  using Deliver = std::function<void(std::uint64_t id, const Json& message)>;
  explicit CallChannels(Deliver deliver) : deliver_(std::move(deliver)) {}
  Channel make(std::uint64_t id);
  Json counts() const;

 private:
  Deliver deliver_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::uint64_t> counts_;
};

// Answers the IPC requests of our scheme.
class IpcRouter final : public platform::SchemeHandler {
 public:
  // Answers false when the name is not one of the program's own commands.
  using AppCommands = std::function<bool(IpcCall&)>;
  // Runs a task on the event loop's thread, later and in order.
  using Post = std::function<void(std::function<void()>)>;
  // Runs a script in the page of the window with this label, if it is still there.
  using RunScript = std::function<void(const std::string& window_label, const std::string& script)>;

  IpcRouter(std::string run_key, PluginCommands* plugins, Post post, RunScript run_script);

  void set_app_commands(AppCommands app_commands) { app_commands_ = std::move(app_commands); }
  // Refusals are answered before this returns; accepted calls whenever their command answers.
  void handle(platform::SchemeRequest request, platform::SchemeResponder respond) override;

  const std::string& run_key() const { return key_; }

 private:
  Result<void> admit(const platform::SchemeRequest& request) const;

  std::string key_;
  AppCommands app_commands_;
  PluginCommands* plugins_;
  Post post_;
  RunScript run_script_;
};

IpcReply text_reply(int status, std::string text);

}  // namespace corvane
