/*
 * Drives an IpcRouter in process, with fakes for the window, the dialogs and the opener, and
 * checks the status, body and headers of what it answers. The fixture sets a FileScope over a
 * fresh temporary folder and shares it between the plugin commands and the tests. A test builds a
 * request with request() or raw(), alters a field where it needs to, and passes it to send(), or
 * to ok() when it wants the JSON of a 200. Posted tasks run at once and the fakes call back
 * directly, so the answer is there when send() returns. Effects are then read from the fakes, the
 * scope or the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/permissions.hpp"
#include "framework/bridge_script.hpp"
#include "framework/ipc_router.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// Records what the page asked of its window.
struct RecordingWindow final : platform::Window {
  // A plain member, so that a test can rename the window and pass it off as another one; label()
  // hands out a reference to it, so the window must outlive its users.
  std::string name = "main";
  // Calls in the order they came, which lets a test compare the whole sequence at once.
  std::vector<std::string> ops;
  struct NoView final : platform::WebView {
    std::string uri() const override { return {}; }
    void load(const std::string&) override {}
    void reload() override {}
    void evaluate(const std::string&) override {}
    void print() override {}
  void set_print_file(const std::filesystem::path&) override {}
  } view;
  const std::string& label() const override { return name; }
  platform::WebView& web_view() override { return view; }
  std::string title() const override { return {}; }
  void set_title(const std::string&) override {}
  platform::WindowState state() const override { return {}; }
  void minimize() override { ops.push_back("minimize"); }
  void toggle_maximize() override { ops.push_back("toggle"); }
  // Fixed at true, so that the answer to window.is_maximized differs from a defaulted false.
  bool is_maximized() const override { return true; }
  void show() override {}
  void focus() override {}
  void request_close() override { ops.push_back("close"); }
  void destroy() override {}
  void start_drag() override { ops.push_back("drag"); }
  void start_resize(platform::ResizeEdge) override {}
  void show_notice(const platform::Notice&) override {}
  void hide_notice() override {}
  bool notice_shown() const override { return false; }
  void on_close_requested(std::function<bool()>) override {}
  void on_state_changed(std::function<void(const platform::WindowState&)>) override {}
  void on_page_load(std::function<void(const platform::PageLoadEvent&)>) override {}
  void on_page_gone(std::function<void(platform::PageGone)>) override {}
  void on_print_done(std::function<void(const platform::PrintOutcome&)>) override {}
  void on_destroyed(std::function<void()>) override {}
};

struct FakeDialogs : platform::Dialogs {
  // What the user "picks". Empty stands for a cancelled dialog. It is not used up by a call, so a
  // test replaces it before the next dialog.
  std::vector<std::string> next;
  void open(platform::Window*, const platform::OpenDialogOptions&,
            std::function<void(std::optional<std::vector<fs::path>>)> done) override {
    if (next.empty()) return done(std::nullopt);
    done(std::vector<fs::path>(next.begin(), next.end()));
  }
  void save(platform::Window*, const platform::SaveDialogOptions&,
            std::function<void(std::optional<fs::path>)> done) override {
    // A save has one result, so entries after the first are ignored.
    done(next.empty() ? std::nullopt : std::optional<fs::path>(next.front()));
  }
};

struct FakeOpener : platform::Opener {
  // URLs are kept bare, while paths get "open " or "reveal " in front, so one list tells the three
  // calls apart.
  std::vector<std::string> opened;
  Result<void> open_url(const std::string& url) override {
    opened.push_back(url);
    return {};
  }
  Result<void> open_path(const fs::path& path) override {
    opened.push_back("open " + path.string());
    return {};
  }
  Result<void> reveal(const fs::path& path) override {
    opened.push_back("reveal " + path.string());
    return {};
  }
};

// The status stays 0 if the router gives no answer, which then fails a check for 200 or 400.
struct Reply {
  int status = 0;
  std::string body;
  platform::Headers headers;
};

// Posted tasks run at once: the tests have no event loop.
void run_now(std::function<void()> task) { task(); }

// The order of the members matters: plugins holds pointers to scope, dialogs and opener, and
// router one to plugins. Members are destroyed in reverse, so each user goes before what it points
// to.
struct RouterTest : ::testing::Test {
  fs::path root;
  FileScope scope;
  FakeDialogs dialogs;
  FakeOpener opener;
  RecordingWindow window;
  std::unique_ptr<PluginCommands> plugins;
  std::unique_ptr<IpcRouter> router;
  // Filled by the application's command handler; while it is empty, no set_unsaved request has got
  // as far as that handler.
  std::vector<std::string> app_calls;

  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/corvane-router-XXXXXX";
    // Resolved first, because the tests compare answered paths with strings built from root, and a
    // temporary folder reached through a link would not match.
    root = fs::canonical(mkdtemp(tmpl));
    fs::create_directories(root / "Downloads");
    scope.allow({(root / "Downloads").string(), ScopeKind::tree});
    plugins = std::make_unique<PluginCommands>(PluginSetup{&config::main_capability(), &scope, nullptr,
                                                           &dialogs, &opener, (root / "Downloads").string()});
    router = std::make_unique<IpcRouter>("k3y", plugins.get(), run_now,
                                         [](const std::string&, const std::string&) {});
    // Returning false tells the router that the command is not one of the application's; true
    // means that the responder has been used.
    router->set_app_commands([this](IpcCall& call) {
      if (call.command != "set_unsaved") return false;
      app_calls.push_back(call.command);
      call.responder.ok(nullptr);
      return true;
    });
  }
  void TearDown() override { fs::remove_all(root); }

  // Builds a request the router accepts as it stands, so a test that spoils one field knows what
  // caused the refusal. It points at the fixture's window, which has to outlive the call.
  platform::SchemeRequest request(std::string command, std::string json = "{}") {
    platform::SchemeRequest r;
    r.method = "POST";
    r.uri = "corvane://localhost/__corvane__/ipc/" + command;
    r.path = "/__corvane__/ipc/" + command;
    r.headers = {{"X-Corvane-Key", "k3y"}, {"Content-Type", "application/json"}};
    r.body.assign(json.begin(), json.end());
    r.page_uri = "corvane://localhost/index.html#/jobs";
    r.from_own_origin = true;
    r.window = &window;
    r.window_label = window.label();
    return r;
  }
  // For commands whose body is the file's bytes: the arguments travel in extra headers, and the
  // JSON headers from request() are replaced as a whole.
  platform::SchemeRequest raw(std::string command, Bytes bytes, Headers extra) {
    auto r = request(std::move(command));
    r.headers = {{"x-corvane-key", "k3y"}, {"content-type", "application/octet-stream"}};
    r.headers.merge(extra);
    r.body = std::move(bytes);
    return r;
  }
  // The callback writes to a local by reference, so it must run before handle() returns. A fake
  // that answered later would write to a dead object.
  Reply send(platform::SchemeRequest r) {
    Reply out;
    router->handle(
        std::move(r), platform::SchemeResponder([&](platform::SchemeResponse response) {
          out = {response.status, std::string(response.body.begin(), response.body.end()), response.headers};
        }));
    return out;
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
  // it gives a null Json; a caller's is_null() would then hold, but the test has already failed.
  Json ok(platform::SchemeRequest r) {
    auto reply = send(std::move(r));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.status == 200 ? Json::parse(reply.body) : Json();
  }
};

}  // namespace

TEST_F(RouterTest, RefusesRequestsWithoutTheKeyOrFromElsewhere) {
  auto no_key = request("set_unsaved");
  // The header was stored as X-Corvane-Key. Erasing it in lower case relies on header names being
  // compared without regard to case; otherwise the key would stay and the request would pass.
  no_key.headers.erase("x-corvane-key");
  auto bad_key = request("set_unsaved");
  bad_key.headers["x-corvane-key"] = "k3x";
  auto remote_page = request("set_unsaved");
  remote_page.page_uri = "https://evil.example/";
  auto lookalike = request("set_unsaved");
  // Begins with the same characters as the program's own address, so a bare prefix comparison
  // would let it in.
  lookalike.page_uri = "corvane://localhost.evil/";
  auto foreign_origin = request("set_unsaved");
  // The page address is still a good one here: a foreign Origin header is enough for a refusal.
  foreign_origin.headers["origin"] = "https://evil.example";
  auto second_window = request("set_unsaved");
  RecordingWindow other;
  other.name = "second";
  second_window.window = &other;
  second_window.window_label = "second";
  auto not_own_origin = request("set_unsaved");
  not_own_origin.from_own_origin = false;
  auto no_window = request("set_unsaved");
  no_window.window = nullptr;
  no_window.window_label.clear();
  auto get = request("set_unsaved");
  get.method = "GET";
  auto huge = request("set_unsaved");
  // The body is still the two bytes "{}", so the refusal has to follow from the flag and not from
  // a size.
  huge.body_too_large = true;

  for (platform::SchemeRequest* r : {&no_key, &bad_key, &remote_page, &lookalike, &foreign_origin,
                                     &second_window, &not_own_origin, &no_window, &get, &huge}) {
    auto reply = send(*r);
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.body.find("refused"), std::string::npos) << reply.body;
  }
  // None of the ten reached the handler. The unaltered request below does, which shows that the
  // alterations caused the refusals.
  EXPECT_TRUE(app_calls.empty());
  EXPECT_EQ(send(request("set_unsaved")).status, 200);
  EXPECT_EQ(app_calls.size(), 1u);
}

TEST_F(RouterTest, UnknownCommandsAndBadBodiesAreOneEnglishText) {
  auto unknown = send(request("no_such_command"));
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.body, "command no_such_command not found");
  // The command exists, so the 400 comes from the unreadable body; the empty app_calls at the end
  // shows that the handler was not run.
  auto bad_json = send(request("set_unsaved", "{nope"));
  EXPECT_EQ(bad_json.status, 400);
  // A command without a grant is answered differently from an unknown one: "not allowed" and not
  // "not found".
  auto not_granted = send(request("fs.remove", R"({"path":"/tmp/x"})"));
  EXPECT_EQ(not_granted.status, 400);
  EXPECT_NE(not_granted.body.find("not allowed"), std::string::npos);
  // A web bundle over the body cap is refused in the installer's own words.
  auto huge_bundle = request("web_update_install");
  // The same flag on set_unsaved gives the general refusal, so this command is an exception that
  // the router must know by name.
  huge_bundle.body_too_large = true;
  auto too_large = send(huge_bundle);
  EXPECT_EQ(too_large.status, 400);
  EXPECT_EQ(too_large.body, "the bundle is too large");
  EXPECT_TRUE(app_calls.empty());
}

TEST_F(RouterTest, NestingDeeperThan128LevelsIsAnArgumentError) {
  // The object of arguments is the first level; the filters make up the rest.
  auto save_with_filters_nested = [](std::size_t levels) {
    // For 128 levels this writes one brace and 127 open brackets, then closes them all.
    return R"({"filters":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  const std::string too_deep = "invalid args for command `dialog.save`: nested deeper than 128 levels";
  // At 128 levels the status is 400 as well, since nested empty arrays are no valid filters. Only
  // the text tells the two errors apart, so too_deep is compared with the body.
  struct Case {
    std::size_t levels;
    bool too_deep;
  };
  // 200,000 levels once ended the process while the arguments were copied.
  const Case cases[] = {{128, false}, {129, true}, {200'000, true}};
  for (const auto& c : cases) {
    auto reply = send(request("dialog.save", save_with_filters_nested(c.levels)));
    EXPECT_EQ(reply.status, 400) << c.levels;
    EXPECT_EQ(reply.body == too_deep, c.too_deep) << c.levels << ": " << reply.body;
  }
  // Here the outermost array is itself the first level, so 129 brackets are one too many. The
  // limit covers the application's commands as well as the plugins'.
  EXPECT_EQ(send(request("set_unsaved", std::string(129, '[') + std::string(129, ']'))).body,
            "invalid args for command `set_unsaved`: nested deeper than 128 levels");
  EXPECT_TRUE(app_calls.empty());
}

TEST_F(RouterTest, WritesFilesWholeAndInChunksWithinTheScope) {
  const auto target = root / "Downloads" / "报价 1.xlsx";
  // The header carries the path percent-encoded, as encodeURIComponent writes it.
  const std::string encoded = "%2F" + target.string().substr(1);  // leading slash escaped too
  // Escapes only spaces and bytes from 0x80 up, so the "%2F" already in front stays as it is. 报 is
  // the bytes E6 8A A5 and becomes %E6%8A%A5. The unsigned char keeps each byte at two digits,
  // which with the percent sign and the final zero fill buf exactly.
  std::string enc;
  for (unsigned char c : encoded) {
    char buf[4];
    if (c >= 0x80 || c == ' ') {
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      enc += buf;
    } else {
      enc += static_cast<char>(c);
    }
  }
  EXPECT_TRUE(
      ok(raw("fs.write_file", Bytes{'a', 'b'}, {{"x-path", enc}, {"x-create-new", "true"}})).is_null());
  // A second save with create-new must not overwrite the first.
  auto again = send(raw("fs.write_file", Bytes{'z'}, {{"x-path", enc}, {"x-create-new", "true"}}));
  EXPECT_EQ(again.status, 400);
  EXPECT_NE(again.body.find("exists"), std::string::npos);
  // Still the two bytes of "ab": the refused save neither replaced nor emptied the file.
  EXPECT_EQ(fs::file_size(target), 2u);
  EXPECT_TRUE(ok(request("fs.exists", Json{{"path", target.string()}}.dump())).get<bool>());
  auto st = ok(request("fs.stat", Json{{"path", target.string()}}.dump()));
  EXPECT_EQ(st["size"], 2);
  EXPECT_EQ(st["isFile"], true);

  const auto big = root / "Downloads" / "big.zip";
  // Opening answers with a number that stands for the open file; later calls pass it in x-rid or
  // as rid.
  auto rid = ok(request("fs.open", Json{{"path", big.string()}, {"createNew", true}}.dump()));
  ASSERT_TRUE(rid.is_number_unsigned());
  const std::string rid_text = std::to_string(rid.get<std::uint64_t>());
  // Each write answers the bytes it took, and the next one goes on where it ended: 1000 + 24 =
  // 1024.
  EXPECT_EQ(ok(raw("fs.write", Bytes(1000, 'x'), {{"x-rid", rid_text}})), 1000);
  EXPECT_EQ(ok(raw("fs.write", Bytes(24, 'y'), {{"x-rid", rid_text}})), 24);
  EXPECT_TRUE(ok(request("resources.close", Json{{"rid", rid}}.dump())).is_null());
  EXPECT_EQ(fs::file_size(big), 1024u);
  // Once closed, the number is no longer valid, and a second createNew on the same path fails
  // because the file is there.
  EXPECT_EQ(send(raw("fs.write", Bytes{1}, {{"x-rid", rid_text}})).status, 400);
  EXPECT_EQ(send(request("fs.open", Json{{"path", big.string()}, {"createNew", true}}.dump())).status, 400);
}

TEST_F(RouterTest, RefusesWritesOutsideTheScopeAndThroughLinks) {
  fs::create_directories(root / "elsewhere");
  std::ofstream(root / "elsewhere" / "keep.txt") << "keep";
  fs::create_symlink(root / "elsewhere" / "keep.txt", root / "Downloads" / "link.txt");
  // With the target allowed, a check of the resolved path alone would pass, so the refusals below
  // have to come from the link itself.
  scope.allow({(root / "elsewhere" / "keep.txt").string(), ScopeKind::file});  // link target in scope too
  const std::string link = (root / "Downloads" / "link.txt").string();

  EXPECT_EQ(send(raw("fs.write_file", Bytes{'x'}, {{"x-path", (root / "outside.txt").string()}})).status,
            400);
  EXPECT_EQ(send(raw("fs.write_file", Bytes{'x'}, {{"x-path", link}})).status, 400);  // O_NOFOLLOW
  EXPECT_EQ(send(request("fs.open", Json{{"path", link}}.dump())).status, 400);
  EXPECT_FALSE(fs::exists(root / "outside.txt"));
  // Reads the target back, since a write that followed the link could have emptied it before
  // failing.
  std::ifstream in(root / "elsewhere" / "keep.txt");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST_F(RouterTest, DialogPicksJoinTheScope) {
  fs::create_directories(root / "Chosen" / "deep");
  dialogs.next = {(root / "Chosen").string()};
  EXPECT_EQ(ok(request("dialog.open", R"({"directory":true,"recursive":true})")), (root / "Chosen").string());
  // The file is two levels below the pick and does not exist: a recursive folder pick allows the
  // whole tree, present or not.
  EXPECT_TRUE(scope.check((root / "Chosen" / "deep" / "a.pdf").string()).ok());

  dialogs.next = {(root / "save-as.pdf").string()};
  EXPECT_EQ(ok(request("dialog.save",
                       R"({"defaultPath":"/tmp/x.pdf","filters":[{"name":"PDF","extensions":["pdf"]}]})")),
            (root / "save-as.pdf").string());
  // A save pick allows exactly that path, not a sibling whose name merely starts alike.
  EXPECT_TRUE(scope.check((root / "save-as.pdf").string()).ok());
  EXPECT_FALSE(scope.check((root / "save-as2.pdf").string()).ok());

  // Cancelling is an answer of null with status 200, not an error; a wrongly typed option is one.
  dialogs.next = {};
  EXPECT_TRUE(ok(request("dialog.open", "{}")).is_null());
  EXPECT_EQ(send(request("dialog.open", R"({"multiple":"yes"})")).status, 400);
}

TEST_F(RouterTest, PathsOpenerAndWindow) {
  // A Downloads folder that is missing is made when the page asks for it, not its parents.
  fs::remove_all(root / "Downloads");
  EXPECT_EQ(ok(request("path.download_dir")), (root / "Downloads").string());
  EXPECT_TRUE(fs::is_directory(root / "Downloads"));
  EXPECT_EQ(ok(request("path.join", R"({"paths":["/a/","b","c.txt"]})")), "/a/b/c.txt");
  EXPECT_TRUE(ok(request("opener.open_url", R"({"url":"https://example.com"})")).is_null());
  EXPECT_EQ(send(request("opener.open_url", R"({"url":"file:///etc/passwd"})")).status, 400);
  EXPECT_EQ(send(request("opener.reveal_item_in_dir", R"({"path":"/etc/passwd"})")).status, 400);
  // One entry only: the file: URL and the path outside the scope were refused before the opener
  // was called.
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com"});
  for (const char* op :
       {"window.minimize", "window.toggle_maximize", "window.start_dragging", "window.close"})
    ok(request(op));
  EXPECT_EQ(ok(request("window.is_maximized")), true);
  EXPECT_EQ(window.ops, (std::vector<std::string>{"minimize", "toggle", "drag", "close"}));
}

TEST_F(RouterTest, ChannelMessagesGoToTheCallingPageBeforeTheCountedAnswer) {
  std::vector<std::string> events;  // scripts run and answers sent, in order
  // Needs no plugins, as the handler below takes any command. Scripts and the answer go into one
  // list, which is how their order can be checked.
  IpcRouter streaming("k3y", nullptr, run_now, [&](const std::string& label, const std::string& script) {
    events.push_back(label + ": " + script);
  });
  streaming.set_app_commands([](IpcCall& call) {
    auto ch = call.channel(5);
    ch.send(1);
    ch.send(Json{{"event", "finished"}});
    call.responder.ok("done");
    return true;
  });
  Reply out;
  streaming.handle(request("anything"), platform::SchemeResponder([&](platform::SchemeResponse r) {
                     events.push_back("answer");
                     out = {r.status, std::string(r.body.begin(), r.body.end()), r.headers};
                   }));
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.body, R"("done")");
  // Channel 5 was sent two messages before the answer, and the header says so by channel id.
  EXPECT_EQ(out.headers[kChannelCountsHeader], R"({"5":2})");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "main: " + channel_delivery(5, "1"));
  EXPECT_EQ(events[1], "main: " + channel_delivery(5, R"({"event":"finished"})"));
  EXPECT_EQ(events[2], "answer");
}

// Both keys are made in one process, so a key computed once and kept would fail here.
TEST(RunKey, IsFreshEachTime) {
  auto a = make_run_key(), b = make_run_key();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}
