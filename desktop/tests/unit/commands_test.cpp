/*
 * Sends calls through the dispatcher as a page would and checks the answers, with fakes for the
 * window, printing, the network and the update machinery. Some commands answer before
 * handle_invoke returns, so their tests read an Answer on the stack straight away. Update checks
 * and installs may answer from another thread, so those tests wait on a promise. The return value
 * says whether the name was known, not whether the command succeeded or was answered.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <future>

#include "fake_platform.hpp"
#include "lib/commands.hpp"

using namespace corvane;

namespace {

corvane::testing::FakeWindow make_window() {
  platform::WindowConfig config;
  config.label = "main";
  return corvane::testing::FakeWindow(config, {});
}

// value starts as a successful null, which is also what set_unsaved answers, so the answered flag
// is needed to tell a real answer from none.
struct Answer {
  bool answered = false;
  Result<Json> value = Json();
};

// The responder keeps a reference to answer, so the Answer must live until the call has been
// answered. Without a window argument the call comes from no window.
IpcCall call_of(std::string name, IpcArgs args, Answer& answer, platform::Window* window = nullptr) {
  IpcCall call;
  call.command = std::move(name);
  call.args = std::move(args);
  call.window = window;
  call.responder = Responder([&answer](Result<Json> r) {
    answer.answered = true;
    answer.value = std::move(r);
  });
  return call;
}

}  // namespace

TEST(CommandNames, OnlyExactNamesMatch) {
  struct Case {
    const char* name;
    bool matches;
  };
  // The near misses each differ in one way: case, a space or line feed at an end, a hyphen, a last
  // letter changed at equal length, one letter too few or too many. A match by prefix or by length
  // alone would let some of them through.
  const Case cases[] = {
      {"export_pdf", true},          {"app_restart", true},        {"set_unsaved", true},
      {"close_held_heard", true},    {"web_update_status", true},  {"web_update_install", true},
      {"web_update_apply", true},    {"web_update_confirm", true}, {"web_update_reset", true},
      {"app_update_check", true},    {"app_update_install", true}, {"Export_pdf", false},
      {"EXPORT_PDF", false},         {"export_pdf ", false},       {" export_pdf", false},
      {"export_pdx", false},         {"export-pdf", false},        {"set_unsave", false},
      {"web_update_statuz", false},  {"app_update_checks", false}, {"", false},
      {"close_held_heard\n", false}, {"plugin:fs|exists", false},
  };
  for (const auto& c : cases) EXPECT_EQ(match_command(c.name).has_value(), c.matches) << '"' << c.name << '"';
  EXPECT_EQ(match_command("web_update_reset"), Command::web_update_reset);
  EXPECT_EQ(match_command("app_update_install"), Command::app_update_install);
}

// The trailing space makes the name unknown. A false result leaves the responder unused, so the
// call is still open for whoever else may answer it.
TEST(CommandDispatch, UnknownNameIsNotHandledAndNotAnswered) {
  CommandContext ctx;
  Answer answer;
  auto call = call_of("export_pdf ", Json::object(), answer);
  EXPECT_FALSE(handle_invoke(call, ctx));
  EXPECT_FALSE(answer.answered);
}

// Each wrong argument must be answered with an error that names both the problem and the command.
// No value is converted: neither 1 nor the text "true" counts as a boolean.
TEST(CommandDispatch, SetUnsavedBindsABooleanAndLeavesStateOnBadTypes) {
  Unsaved state;
  CommandContext ctx;
  ctx.unsaved = &state;
  struct Case {
    Json args;
    const char* error_part;  // empty: success
  };
  const Case cases[] = {
      {{{"unsaved", 1}}, "expected a boolean, got a number"},
      {{{"unsaved", "true"}}, "expected a boolean, got a string"},
      {{{"unsaved", nullptr}}, "expected a boolean, got null"},
      {Json::object(), "missing required key"},
      {Json::array(), "expected a JSON object"},
  };
  // Starts from true, so a bad argument taken for false would show as a lost flag.
  state.set_unsaved(true);
  for (const auto& c : cases) {
    Answer answer;
    auto call = call_of("set_unsaved", c.args, answer);
    ASSERT_TRUE(handle_invoke(call, ctx));
    ASSERT_TRUE(answer.answered);
    ASSERT_FALSE(answer.value.ok()) << c.args;
    EXPECT_NE(answer.value.error().find(c.error_part), std::string::npos) << answer.value.error();
    EXPECT_NE(answer.value.error().find("set_unsaved"), std::string::npos);
    EXPECT_TRUE(state.unsaved());
  }
  Answer answer;
  auto call = call_of("set_unsaved", Json{{"unsaved", false}}, answer);
  handle_invoke(call, ctx);
  ASSERT_TRUE(answer.value.ok());
  EXPECT_TRUE(answer.value->is_null());
  EXPECT_FALSE(state.unsaved());
}

TEST(CommandDispatch, CloseGuardCommandsNeedTheState) {
  CommandContext ctx;
  for (const char* name : {"set_unsaved", "close_held_heard"}) {
    Answer answer;
    // The argument is valid, so the error can come from the missing state alone. close_held_heard
    // gets the same object, though its name is all that matters here.
    auto call = call_of(name, Json{{"unsaved", true}}, answer);
    ASSERT_TRUE(handle_invoke(call, ctx));
    ASSERT_FALSE(answer.value.ok());
    EXPECT_NE(answer.value.error().find("Unsaved"), std::string::npos);
  }
}

// Three calls share one counter: a good call prints once, a path of the wrong type is refused
// before anything prints, and a call without a window fails with its own message.
TEST(CommandDispatch, ExportPdfPrintsAndAnswersPrintDialog) {
  CommandContext ctx;
  struct {
    int prints = 0;
  } window_log;
  ctx.print = [&](platform::Window&, const std::filesystem::path&) -> Result<void> {
    ++window_log.prints;
    return {};
  };
  auto window = make_window();
  {
    Answer answer;
    auto call = call_of("export_pdf", Json{{"path", "/tmp/never-written.pdf"}}, answer, &window);
    handle_invoke(call, ctx);
    ASSERT_TRUE(answer.value.ok());
    EXPECT_EQ(*answer.value, "printDialog");
    EXPECT_EQ(window_log.prints, 1);
  }
  {
    Answer answer;
    auto call = call_of("export_pdf", Json{{"path", 3}}, answer, &window);
    handle_invoke(call, ctx);
    EXPECT_FALSE(answer.value.ok());
    EXPECT_EQ(window_log.prints, 1);
  }
  {
    Answer answer;
    // A null path is accepted, as the next test also shows, so the error here is about the window.
    auto call = call_of("export_pdf", Json{{"path", nullptr}}, answer, nullptr);
    handle_invoke(call, ctx);
    ASSERT_FALSE(answer.value.ok());
    EXPECT_EQ(answer.value.error(), "current webview is not a WebviewWindow");
  }
}

TEST(CommandDispatch, ExportPdfOffersTheDocumentsNameInDownloads) {
  struct Case {
    Json name;
    const char* file;  // "" when the dialog keeps its own default
  };
  // For "a\\b\nc.pdf" the backslash counts as a folder separator, which leaves b, a line feed and
  // c.pdf; the line feed is dropped and bc.pdf remains. An ending of .pdf in any case is kept, and
  // other names get one added, so x.desktop becomes x.desktop.pdf. Names of nothing but dots and
  // spaces give no file.
  const Case cases[] = {
      {"报价单-R1.pdf", "/home/u/Downloads/报价单-R1.pdf"},
      {"process-cards", "/home/u/Downloads/process-cards.pdf"},
      {"Cut List.PDF", "/home/u/Downloads/Cut List.PDF"},
      // The page names a file, never a place: folders and climbing out are dropped.
      {"../../.config/autostart/x.desktop", "/home/u/Downloads/x.desktop.pdf"},
      {"/etc/passwd", "/home/u/Downloads/passwd.pdf"},
      {"a\\b\nc.pdf", "/home/u/Downloads/bc.pdf"},
      {"..", ""},
      {" . ", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    // A value that no case expects, so a print that was not called can't pass for one that was
    // offered an empty path.
    std::filesystem::path offered = "unset";
    CommandContext ctx;
    ctx.downloads = "/home/u/Downloads";
    ctx.print = [&](platform::Window&, const std::filesystem::path& file) -> Result<void> {
      offered = file;
      return {};
    };
    auto window = make_window();
    Answer answer;
    auto call = call_of("export_pdf", Json{{"path", nullptr}, {"name", c.name}}, answer, &window);
    handle_invoke(call, ctx);
    ASSERT_TRUE(answer.value.ok()) << c.name.dump();
    EXPECT_EQ(offered, std::filesystem::path(c.file)) << c.name.dump();
  }
  // A long name is cut whole characters short of the limit of a file name, and a cut that
  // ends on dots or spaces loses them: never "x..pdf".
  struct Long {
    std::string name;
  };
  // The first name ends in a character of three bytes in UTF-8, which a cut by bytes could split.
  // The two short names need no cut and show that the rule about dots and spaces before the ending
  // holds for them as well.
  const Long longs[] = {
      {std::string(300, 'x') + "\u677f"},
      {std::string(239, 'x') + ". . .tail"},
      {std::string(239, 'x') + "..pdf"},
      {std::string(250, 'x') + ".pdf"},
      {"report..pdf"},
      {"report. .PDF"},
  };
  for (const Long& c : longs) {
    auto file = print_file_name(c.name);
    ASSERT_TRUE(file) << c.name;
    // size counts bytes, not characters, and 255 bytes is the usual limit for one file name on
    // Linux.
    EXPECT_LE(file->size(), 255u) << c.name;
    std::string lower = *file;
    // tolower is undefined for negative values, and where char is signed the bytes of a UTF-8
    // character are negative, hence the cast.
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(lower.ends_with(".pdf")) << *file;
    EXPECT_FALSE(lower.ends_with("..pdf") || lower.ends_with(" .pdf")) << *file;
  }
}

// The command counts as handled and still gives no answer, so a true result from handle_invoke is
// no promise that the responder will be used.
TEST(CommandDispatch, AppRestartIsNeverAnswered) {
  int restarts = 0;
  CommandContext ctx{.restart = [&] { ++restarts; }};
  Answer answer;
  auto call = call_of("app_restart", Json::object(), answer);
  ASSERT_TRUE(handle_invoke(call, ctx));
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(answer.answered);
}

TEST(CommandDispatch, UpdateCommandsWithoutMachineryAnswerAClearError) {
  UnavailableUpdates updates;
  AsyncRuntime runtime(2);
  CommandContext ctx;
  ctx.updates = &updates;
  ctx.runtime = &runtime;
  for (const char* name : {"web_update_status", "web_update_apply", "app_update_check"}) {
    // The answer may come from a thread of the runtime, so the test waits for it. A promise can be
    // set once, so a second answer to the same call would throw.
    std::promise<Result<Json>> done;
    IpcCall call;
    call.command = name;
    call.args = Json{{"endpoint", "https://example.invalid/latest.json"}};
    call.responder = Responder([&done](Result<Json> r) { done.set_value(std::move(r)); });
    ASSERT_TRUE(handle_invoke(call, ctx));
    auto r = done.get_future().get();
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("not available in this build"), std::string::npos) << name;
  }
}

namespace {

// An HTTP stand-in whose answers the test releases one by one, in any order.
class FakeHttp final : public platform::HttpClient {
 public:
  // Blocks the calling thread until the test has released a body for this URL. The lock is held
  // again when the wait ends, so the body is copied out before another release could replace it.
  Result<platform::HttpResponse> send(const platform::HttpRequest& request, const platform::HttpChunkObserver&) override {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_.count(request.url) > 0; });
    const std::string& body = released_[request.url];
    return platform::HttpResponse{200, "OK", {}, Bytes(body.begin(), body.end())};
  }
  std::string get(const std::string& url) {
    platform::HttpRequest request;
    request.url = url;
    auto response = send(request, {});
    return std::string(response->body.begin(), response->body.end());
  }
  // waiting_ goes up with each request and does not come down, so n means requests begun so far,
  // not requests blocked at this moment.
  void wait_for_waiters(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ >= n; });
  }
  // A body stays released, so it may be set before the request comes, and that request then
  // returns at once.
  void release(const std::string& url, std::string body) {
    std::lock_guard lock(mutex_);
    released_[url] = std::move(body);
    // Threads waiting for different URLs share one condition variable with wait_for_waiters, so
    // waking a single one could wake the wrong one and leave the right one asleep.
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  std::map<std::string, std::string> released_;
};

// Update commands that fetch through the fake network. The thread that builds the object is taken
// as the main one, and on_main counts the checks that ran on it; it is atomic because checks may
// run on several threads.
struct HttpUpdates : UpdateCommands {
  FakeHttp& http;
  std::thread::id main = std::this_thread::get_id();
  std::atomic<int> on_main{0};
  explicit HttpUpdates(FakeHttp& h) : http(h) {}
  Result<Json> web_update_status() override { return Json(nullptr); }
  // Says what it was handed: the body's size, or that there was none.
  Result<Json> web_update_install(const Bytes* bundle, const Headers& headers) override {
    return Json{{"bytes", bundle ? Json(bundle->size()) : Json(nullptr)}, {"x-version", headers.count("x-version")}};
  }
  Result<Json> web_update_apply() override { return Json(nullptr); }
  Result<Json> web_update_confirm() override { return Json(nullptr); }
  Result<Json> web_update_reset() override { return Json(nullptr); }
  Result<Json> app_update_check(const std::string& endpoint) override {
    if (std::this_thread::get_id() == main) ++on_main;
    return Json{{"version", http.get(endpoint)}};
  }
  Result<Json> app_update_install(const std::string& endpoint, const Channel& progress) override {
    // Sent before the result is fetched, so the message is already recorded when the answer
    // arrives.
    progress.send(Json{{"event", "finished"}});
    return Json(http.get(endpoint));
  }
};

}  // namespace

// Answers two checks in the reverse of the order they began, so an answer handed out by order of
// arrival, or state shared between the calls, would swap the versions.
TEST(CommandDispatch, TwoUpdateChecksInFlightEachGetTheirOwnAnswer) {
  FakeHttp http;
  // updates comes before runtime so that it is destroyed after it; the runtime's tasks call into
  // it.
  HttpUpdates updates(http);
  AsyncRuntime runtime(4);
  CommandContext ctx;
  ctx.updates = &updates;
  ctx.runtime = &runtime;

  std::promise<Result<Json>> first, second;
  auto start = [&](const char* endpoint, std::promise<Result<Json>>& done) {
    IpcCall call;
    call.command = "app_update_check";
    call.args = Json{{"endpoint", endpoint}};
    call.responder = Responder([&done](Result<Json> r) { done.set_value(std::move(r)); });
    ASSERT_TRUE(handle_invoke(call, ctx));  // returns while the task waits on the network
  };
  start("https://a.test/latest.json", first);
  start("https://b.test/latest.json", second);
  // Without this wait the second body could be released before the first request had begun, and
  // the test would pass without any overlap.
  http.wait_for_waiters(2);  // both are in flight at once
  http.release("https://b.test/latest.json", "2.0.0");
  auto b = second.get_future().get();
  http.release("https://a.test/latest.json", "1.0.0");
  auto a = first.get_future().get();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ((*a)["version"], "1.0.0");
  EXPECT_EQ((*b)["version"], "2.0.0");
  // A check on the calling thread would block dispatch for as long as the network takes.
  EXPECT_EQ(updates.on_main, 0);
}

TEST(CommandDispatch, AppUpdateInstallBindsItsChannelOrRefuses) {
  FakeHttp http;
  HttpUpdates updates(http);
  AsyncRuntime runtime(2);
  CommandContext ctx;
  ctx.updates = &updates;
  ctx.runtime = &runtime;
  // Released in advance, so the install does not block on its request.
  http.release("https://a.test/latest.json", "done");

  auto run = [&](Json args, std::vector<Json>* sent) {
    std::promise<Result<Json>> done;
    IpcCall call;
    call.command = "app_update_install";
    call.args = std::move(args);
    // Makes a channel from the id found in the arguments. The pointer to the list is copied into
    // both lambdas, so the list must outlive the call, as the one below does.
    call.channel = [sent](std::uint64_t id) {
      return Channel(id, [sent](std::uint64_t, const Json& m) { sent->push_back(m); });
    };
    call.responder = Responder([&done](Result<Json> r) { done.set_value(std::move(r)); });
    handle_invoke(call, ctx);
    // Waiting here keeps done alive until the responder has used it. It also orders the threads:
    // messages sent before the answer can be read from the list without a lock.
    return done.get_future().get();
  };
  std::vector<Json> sent;
  // A channel arrives as an object with the id under kChannelKey.
  auto ok = run(Json{{"endpoint", "https://a.test/latest.json"}, {"onProgress", {{kChannelKey, 7}}}}, &sent);
  ASSERT_TRUE(ok.ok());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["event"], "finished");

  // The same id as a bare number is no channel. The error must name the argument and the command.
  auto bad = run(Json{{"endpoint", "https://a.test/latest.json"}, {"onProgress", 7}}, &sent);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("`onProgress`"), std::string::npos);
  EXPECT_NE(bad.error().find("app_update_install"), std::string::npos);
  // Still the one message from the first run, so the refused install did not get as far as sending
  // progress.
  EXPECT_EQ(sent.size(), 1u);
}

// The install judges its headers before its body, so the dispatcher hands it both as they came.
TEST(CommandDispatch, WebUpdateInstallGetsTheRawBodyAndHeaders) {
  FakeHttp http;
  HttpUpdates updates(http);
  CommandContext ctx;
  ctx.updates = &updates;
  Answer json_answer;
  auto json_call = call_of("web_update_install", Json::object(), json_answer);
  handle_invoke(json_call, ctx);
  ASSERT_TRUE(json_answer.value.ok());
  // A call with JSON arguments hands over no body at all, a null pointer, which the fake reports
  // as null; an empty body would be reported as 0.
  EXPECT_EQ(*json_answer.value, (Json{{"bytes", nullptr}, {"x-version", 0}}));

  Answer raw_answer;
  auto raw_call = call_of("web_update_install", RawBody{std::make_shared<Bytes>(Bytes{1, 2, 3})}, raw_answer);
  // The page writes X-Version and the fake looks for x-version, so the count of 1 holds only if
  // header names match without regard to case.
  raw_call.headers["X-Version"] = "0.14.0";
  handle_invoke(raw_call, ctx);
  ASSERT_TRUE(raw_answer.value.ok());
  EXPECT_EQ(*raw_answer.value, (Json{{"bytes", 3}, {"x-version", 1}}));
}
