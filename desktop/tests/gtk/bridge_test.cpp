// The bridge as a page of ours sees it, in a real window: window.__CORVANE__ round trips, raw
// bodies, refusals, printing, the close guard end to end, and what a page load clears.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "framework/app.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_internal.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "unsaved/unsaved.hpp"

using namespace corvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Every test runs with a home of its own: Downloads and the kept scopes live there.
// Removed again when the test program ends.
struct TempHome {
  fs::path path;
  TempHome() {
    char tmpl[] = "/tmp/corvane-bridge-home-XXXXXX";
    path = fs::canonical(mkdtemp(tmpl));
    setenv("HOME", path.c_str(), 1);
    setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    fs::create_directories(path / "Downloads");
  }
  ~TempHome() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Made on the first call and shared by the tests of this program, so files outlast a test. That is
// why tests that create files first remove what an earlier one may have left.
const fs::path& test_home() {
  static const TempHome home;
  return home.path;
}

// Answers any path that handle() does not single out. The script's address has no query of its
// own, so handle() picks the script by the page's address. The bar is the drag region that the
// page-rule test presses.
constexpr const char* kPage =
    R"(<!doctype html><html><head><meta charset="utf-8"><title>bridge test</title></head>
<body><div data-corvane-drag-region id="bar">title bar</div><script src="/test.js"></script></body></html>)";

// Helpers every test script starts with.
constexpr const char* kPrelude = R"(
const C = window.__CORVANE__;
const report = (value) => fetch('/__test__/report', { method: 'POST', body: JSON.stringify(value) });
async function attempt(f) { try { return { ok: await f() }; } catch (e) { return { err: String(e) }; } }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
)";

// Serves the test page and its script, and takes the page's reports.
class TestPages final : public platform::SchemeHandler {
 public:
  std::map<std::string, std::string> scripts;  // by the page's query ("" for none)
  std::function<void(const Json&)> on_report;

  void handle(platform::SchemeRequest request, platform::SchemeResponder respond) override {
    platform::SchemeResponse response;
    if (request.path == "/__test__/report") {
      Json report = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
      if (on_report) on_report(report);
      response.status = 204;
    } else if (request.path.rfind("/ix/", 0) == 0) {
      serve_kit(request.path.substr(4), response);
    } else if (request.path == "/test.js") {
      std::string query = page_query(request.page_uri);
      response.headers["Content-Type"] = "text/javascript";
      // The async wrapper lets test scripts use await. scripts is read at each request, so a test
      // may still change a script after build(), as those that need the run's key do. An unknown
      // query gives a script of the prelude alone.
      std::string body = std::string("(async () => {") + kPrelude + scripts[query] + "\n})();";
      response.body.assign(body.begin(), body.end());
    } else {
      response.headers["Content-Type"] = "text/html; charset=utf-8";
      response.body.assign(kPage, kPage + std::string(kPage).size());
    }
    respond(std::move(response));
  }

 private:
  // The UI kit's files, for pages that show its components.
  static void serve_kit(const std::string& name, platform::SchemeResponse& response) {
#ifdef CORVANE_IX_DIST
    if (name.find("..") == std::string::npos) {
      std::ifstream in(fs::path(CORVANE_IX_DIST) / name, std::ios::binary);
      if (in) {
        response.body.assign(std::istreambuf_iterator<char>(in), {});
        response.headers["Content-Type"] = name.ends_with(".css") ? "text/css" : "text/javascript";
        return;
      }
    }
#endif
    (void)name;
    response.status = 404;
    response.headers["Content-Type"] = "text/plain";
  }

  // What stands between '?' and '#'. For "test.html?second#a" the '?' is at 9 and the '#' at 16,
  // so 16 - 9 - 1 = 6 characters give "second". Without a '?' the answer is empty, which is the
  // main window's script.
  static std::string page_query(const std::string& uri) {
    auto q = uri.find('?');
    if (q == std::string::npos) return "";
    auto end = uri.find('#', q);
    return uri.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1);
  }
};

// Builds the program around the test pages and runs its loop. Fill invoke before build(), which
// reads it once; windows and after_setup are read later, when the setup callback runs, and scripts
// when the page asks. Callbacks hold this, so a Harness stays where it was made. platform is
// declared before app so that it is destroyed after the App that uses it.
struct Harness {
  std::unique_ptr<platform::Platform> platform = platform::gtk::make_platform({"", std::nullopt});
  std::unique_ptr<framework::App> app;
  std::shared_ptr<TestPages> pages = std::make_shared<TestPages>();
  std::vector<std::string> windows{"main"};
  // A handler returns true once it has taken a call and false for a command that is not its own.
  std::optional<framework::InvokeHandler> invoke;  // in place of the program's commands
  std::function<void()> after_setup;               // once the windows exist

  Harness() { test_home(); }

  // Builds the application as start-up does, with the test pages in place of the assets.
  framework::App& build() {
    auto context = config::build_context();
    context.assets.reset();
    framework::AppBuilder builder(std::move(context), *platform);
    Folders folders;
    assemble(builder, folders, WebUpdates::load(std::nullopt, false));
    if (invoke) builder.invoke_handler(*invoke);
    builder.setup([this](framework::App& a) -> Result<void> {
      for (const auto& label : windows) {
        platform::WindowConfig config;
        config.label = label;
        config.title = label;
        config.width = 640;
        config.height = 480;
        // The query chooses the script: main loads test.html and gets scripts[""], a window
        // "second" loads test.html?second and gets scripts["second"].
        config.url = label == "main" ? "test.html" : "test.html?" + label;
        auto made = a.create_window(config);
        if (!made) return fail(made.error());
      }
      if (after_setup) after_setup();
      return {};
    });
    auto built = builder.build();
    EXPECT_TRUE(built.ok());
    app = std::move(*built);
    app->scheme().route("/", pages);
    return *app;
  }

  // Runs the loop; gives up with exit code 99 after the limit.
  int run(std::chrono::milliseconds limit = 20s) {
    // A page that never reports would leave the loop running for good. The tests expect 0, so 99
    // shows as a timeout, and -1 below as a loop that failed.
    app->event_loop().post_after(limit, [this] { app->event_loop().exit(99); });
    auto code = app->run();
    EXPECT_TRUE(code.ok());
    return code.ok() ? *code : -1;
  }

  Unsaved& unsaved() { return *app->state<Unsaved>(); }
  // The key is in the script injected into pages. 13 is the length of the text searched for, so at
  // lands on the first character of the key, and the next quote ends it: const KEY = "ab12" gives
  // ab12. Needs the App, so call it after build().
  std::string run_key() const {
    const std::string script = app->ipc().init_script();
    auto at = script.find("const KEY = \"") + 13;
    return script.substr(at, script.find('"', at) - at);
  }
  WebKitWebView* native_view(const std::string& label) {
    return static_cast<platform::gtk::GtkAppWindow*>(app->window(label))->native_view();
  }
};

std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// One script makes the calls in turn, keeps most outcomes as ok or err through attempt(), and
// sends them in one report, which ends the loop. The checks then run on that report, on the files
// left on disk and on the program's own state.
TEST(Bridge, RoundTripsThroughTheBridgeObject) {
  Harness h;
  const fs::path downloads = test_home() / "Downloads";
  const fs::path big = downloads / "报价 单.bin";
  const fs::path chunked = downloads / "chunked.bin";
  // Both files are written with create-new, so a leftover would make the first write fail.
  fs::remove(big);
  fs::remove(chunked);
  // Byte i is (i * 31 + 7) & 255: 7, 38, 69 and so on. As 31 is odd, 256 neighbouring bytes all
  // differ, so shifted or swapped pieces show up. The file name is percent-encoded in x-path
  // because header values cannot carry Chinese characters.
  h.pages->scripts[""] = R"(
const out = {};
out.shape = Object.isFrozen(C) && ['invoke', 'Channel', 'listen'].every((k) => typeof C[k] === 'function');
out.setTrue = await attempt(() => C.invoke('set_unsaved', { unsaved: true }));
out.setNumber = await attempt(() => C.invoke('set_unsaved', { unsaved: 1 }));
out.heard = await attempt(() => C.invoke('close_held_heard'));
out.status = await attempt(() => C.invoke('web_update_status'));
out.check = await attempt(() => C.invoke('app_update_check', { endpoint: 'not a url' }));
out.nearMiss = await attempt(() => C.invoke('Export_pdf', { path: null }));
const dir = await C.invoke('path.download_dir');
out.dir = dir;
const path = await C.invoke('path.join', { paths: [dir, '报价 单.bin'] });
out.path = path;
const bytes = new Uint8Array(3 * 1024 * 1024 + 7);
for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + 7) & 255;
const headers = { 'x-path': encodeURIComponent(path), 'x-create-new': 'true' };
out.write = await attempt(() => C.invoke('fs.write_file', bytes, { headers }));
out.writeAgain = await attempt(() => C.invoke('fs.write_file', bytes.subarray(0, 4), { headers }));
out.exists = await attempt(() => C.invoke('fs.exists', { path }));
out.stat = await attempt(() => C.invoke('fs.stat', { path }));
const rid = await C.invoke('fs.open', { path: dir + '/chunked.bin', createNew: true });
out.chunk1 = await attempt(() => C.invoke('fs.write', bytes.subarray(0, 1000), { headers: { 'x-rid': String(rid) } }));
out.chunk2 = await attempt(() => C.invoke('fs.write', bytes.buffer.slice(1000, 1500), { headers: { 'x-rid': String(rid) } }));
out.close = await attempt(() => C.invoke('resources.close', { rid }));
out.outside = await attempt(() => C.invoke('fs.write_file', bytes.subarray(0, 1), { headers: { 'x-path': encodeURIComponent('/tmp/corvane-outside-' + Date.now()) } }));
out.dotdot = await attempt(() => C.invoke('fs.exists', { path: dir + '/../.bashrc' }));
out.maximized = await attempt(() => C.invoke('window.is_maximized'));
out.remove = await attempt(() => C.invoke('fs.remove', { path }));
out.fileUrl = await attempt(() => C.invoke('opener.open_url', { url: 'file:///etc/passwd' }));
out.missing = await attempt(() => C.invoke('no_such_command'));
report(out);
)";
  Json out;
  auto& app = h.build();
  h.pages->on_report = [&](const Json& r) {
    out = r;
    app.event_loop().exit(0);
  };
  ASSERT_EQ(h.run(), 0);

  EXPECT_EQ(out["shape"], true);
  EXPECT_TRUE(out["setTrue"]["ok"].is_null()) << out["setTrue"];
  EXPECT_NE(out["setNumber"]["err"].get<std::string>().find("`unsaved`"), std::string::npos);
  EXPECT_TRUE(h.unsaved().unsaved());  // the bad call left the flag alone
  EXPECT_TRUE(out["heard"]["ok"].is_null());
  // The store answers through the bridge; nothing is installed in this home.
  EXPECT_EQ(out["status"]["ok"]["webVersion"], "0.13.0") << out["status"];
  EXPECT_EQ(out["status"]["ok"]["fromUpdate"], false);
  EXPECT_EQ(out["status"]["ok"]["appVersion"], "0.3.0");
  // The asynchronous command answers through the bridge too (refused before any request).
  EXPECT_EQ(out["check"]["err"], "invalid update URL: relative URL without a base");
  EXPECT_EQ(out["nearMiss"]["err"], "command Export_pdf not found");
  EXPECT_EQ(out["dir"], downloads.string());
  EXPECT_EQ(out["path"], big.string());
  EXPECT_TRUE(out["write"]["ok"].is_null()) << out["write"];
  // The second write sent 4 bytes under the same create-new header. The full size and content
  // checked below show that its refusal left the first file whole.
  EXPECT_NE(out["writeAgain"]["err"].get<std::string>().find("exists"), std::string::npos);
  EXPECT_EQ(out["exists"]["ok"], true);
  EXPECT_EQ(out["stat"]["ok"]["size"], 3 * 1024 * 1024 + 7);
  auto written = read_file(big);
  ASSERT_EQ(written.size(), 3u * 1024 * 1024 + 7);
  bool same = true;
  for (std::size_t i = 0; i < written.size(); ++i) same = same && written[i] == ((i * 31 + 7) & 255);
  EXPECT_TRUE(same);
  // The first piece is a view of 1000 bytes on a buffer of over 3 MiB and must send its own part
  // alone; the second is a plain buffer, from 1000 to 1500. Together 1000 + 500 = 1500 bytes reach
  // the file through one open handle.
  EXPECT_EQ(out["chunk1"]["ok"], 1000);
  EXPECT_EQ(out["chunk2"]["ok"], 500);
  EXPECT_TRUE(out["close"]["ok"].is_null());
  EXPECT_EQ(fs::file_size(chunked), 1500u);
  EXPECT_TRUE(out["outside"].contains("err"));
  EXPECT_NE(out["dotdot"]["err"].get<std::string>().find(".."), std::string::npos);
  EXPECT_EQ(out["maximized"]["ok"], false);
  EXPECT_NE(out["remove"]["err"].get<std::string>().find("not allowed"), std::string::npos);
  EXPECT_TRUE(out["fileUrl"].contains("err"));
  EXPECT_EQ(out["missing"]["err"], "command no_such_command not found");
}

// The page notes how many messages it has seen the moment the answer resolves. Messages and answer
// come from a worker thread, so a count below 50 there would mean that the answer overtook them.
TEST(Bridge, ChannelMessagesArriveInOrderBeforeTheAnswer) {
  Harness h;
  // A command that streams from another thread, as the program-update download does.
  h.invoke = [](framework::App& app, IpcCall& call) {
    if (call.command != "stream") return false;
    auto channel = Args(call.command, call.args).channel("onProgress", call);
    if (!channel) {
      call.responder.fail(channel.error());
      return true;
    }
    // The thread outlives this function, so it takes copies of the channel and the responder and
    // no reference to call. ok() comes after the loop, which puts the answer behind the 50
    // messages.
    std::thread([channel = *channel, responder = call.responder] {
      for (int i = 1; i <= 50; ++i) channel.send(Json{{"n", i}});
      responder.ok("done");
    }).detach();
    (void)app;
    return true;
  };
  // invoke() returns the answer without its headers, so a second call goes out by plain fetch to
  // read them. Its channel id 999 is made up by the test, which makes the expected header
  // {"999":50}.
  h.pages->scripts[""] = R"(
const seen = [];
const channel = new C.Channel((m) => seen.push(m.n));
const answer = await C.invoke('stream', { onProgress: channel });
const seenAtAnswer = seen.length;
// The answer tells the page how many messages to wait for.
const raw = await fetch('/__corvane__/ipc/stream', { method: 'POST',
  headers: { 'content-type': 'application/json', 'x-corvane-key': KEY_FOR_TEST },
  body: JSON.stringify({ onProgress: { __CORVANE_CHANNEL__: 999 } }) });
report({ answer, seen, seenAtAnswer, counts: raw.headers.get('x-corvane-channels') });
)";
  Json out;
  auto& app = h.build();
  // The key is known once the App is built, and the script is put together when the page asks for
  // it, so adding a line now is in time. dump() writes the key as a quoted JavaScript string.
  h.pages->scripts[""] = "const KEY_FOR_TEST = " + Json(h.run_key()).dump() + ";\n" + h.pages->scripts[""];
  h.pages->on_report = [&](const Json& r) {
    out = r;
    app.event_loop().exit(0);
  };
  ASSERT_EQ(h.run(), 0);
  EXPECT_EQ(out["answer"], "done");
  std::vector<int> expected;
  for (int i = 1; i <= 50; ++i) expected.push_back(i);
  EXPECT_EQ(out["seen"].get<std::vector<int>>(), expected);
  EXPECT_EQ(out["seenAtAnswer"], 50);
  EXPECT_EQ(out["counts"], R"({"999":50})");
}

// The same command is tried from four places: the page without a key, the page with a wrong one, a
// sandboxed frame that has the right key, and a second window through its own bridge object. The
// frame hands its outcome to the page by postMessage.
TEST(Bridge, RefusesRequestsWithoutTheKeyFromOtherOriginsAndOtherWindows) {
  Harness h;
  h.windows = {"main", "second"};
  // Kept as source text because it is used twice: as a function of the page and pasted into the
  // frame's document. The address is absolute, as the frame does not share the page's origin.
  const std::string call = R"(async (key) => {
  const headers = { 'content-type': 'application/json' };
  if (key) headers['x-corvane-key'] = key;
  const r = await fetch('corvane://localhost/__corvane__/ipc/set_unsaved', { method: 'POST', headers, body: '{"unsaved":true}' });
  return [r.status, await r.text()];
})";
  h.pages->scripts[""] = std::string("const call = ") + call + R"(;
const out = {};
out.noKey = await attempt(() => call(null));
out.wrongKey = await attempt(() => call('0'.repeat(64)));
// A frame of another origin, even one that knows the key, is refused.
out.frame = await new Promise((resolve) => {
  window.addEventListener('message', (e) => resolve(e.data));
  const frame = document.createElement('iframe');
  frame.sandbox = 'allow-scripts';
  frame.srcdoc = `<script>(${call})(${JSON.stringify(KEY_FOR_TEST)}).then((r) => parent.postMessage({ ok: r }, '*'), (e) => parent.postMessage({ err: String(e) }, '*'));</scr` + `ipt>`;
  document.body.appendChild(frame);
});
// Navigating away from our origin does not happen: this page stays and reports.
location.href = 'http://127.0.0.1:9/elsewhere';
await sleep(500);
out.stillHere = location.href.startsWith('corvane://localhost/');
report(out);
)";
  h.pages->scripts["second"] = R"(
report({ second: await attempt(() => C.invoke('set_unsaved', { unsaved: true })),
         plugin: await attempt(() => C.invoke('path.download_dir')) });
)";
  // The two windows report in either order. The member "second" tells whose report it is, and the
  // loop ends when both are there.
  std::map<std::string, Json> reports;
  auto& app = h.build();
  h.pages->scripts[""] = "const KEY_FOR_TEST = " + Json(h.run_key()).dump() + ";\n" + h.pages->scripts[""];
  h.pages->on_report = [&](const Json& r) {
    reports[r.contains("second") ? "second" : "main"] = r;
    if (reports.size() == 2) app.event_loop().exit(0);
  };
  ASSERT_EQ(h.run(), 0);
  const Json& out = reports["main"];
  EXPECT_EQ(out["noKey"]["ok"][0], 400);
  EXPECT_NE(out["noKey"]["ok"][1].get<std::string>().find("refused"), std::string::npos);
  EXPECT_EQ(out["wrongKey"]["ok"][0], 400);
  // Refused before the command: the fetch fails (the web view's CORS check of our refusal).
  EXPECT_TRUE(out["frame"].contains("err") || out["frame"]["ok"][0] == 400) << out["frame"];
  EXPECT_EQ(out["stillHere"], true);
  EXPECT_NE(reports["second"]["second"]["err"].get<std::string>().find("not the main window"),
            std::string::npos);
  EXPECT_TRUE(reports["second"]["plugin"].contains("err"));
  // All four attempts asked for true, so a single one getting through would show here.
  EXPECT_FALSE(h.unsaved().unsaved());
}

// The script keeps the original functions first, so its recorder does not record itself, then
// wraps what a call might pass through: Headers, fetch, JSON, call and apply. Getters on
// Object.prototype catch options that are looked up and not found on the object itself. They are
// deleted before the report, and the host then searches the recorded text for the key.
TEST(Bridge, PageScriptsThatWrapBuiltInsNeverSeeTheKey) {
  Harness h;
  const fs::path target = test_home() / "Downloads" / "wrapped.bin";
  fs::remove(target);
  // Everything a wrapper sees is written down as text; the key must be in none of it.
  h.pages->scripts[""] = R"(
const seen = [];
const entries = Headers.prototype.entries, apply = Reflect.apply, text = JSON.stringify;
const show = (v) => {
  try {
    if (v instanceof Headers) return text([...apply(entries, v, [])]);
    return text(v, (k, x) => (x instanceof Headers ? [...apply(entries, x, [])] : x));
  } catch (e) { return String(v); }
};
const note = (where, ...values) => seen.push(String(where) + ' ' + values.map(show).join(' '));
const wrap = (owner, name) => {
  const original = owner[name];
  owner[name] = function (...args) { note(name, this, ...args); return apply(original, this, args); };
};
for (const name of ['set', 'append', 'get', 'has', 'forEach', 'entries', 'keys', 'values']) wrap(Headers.prototype, name);
wrap(Headers.prototype, Symbol.iterator);
wrap(window, 'fetch');
wrap(JSON, 'stringify');
wrap(Function.prototype, 'call');
wrap(Function.prototype, 'apply');
wrap(Object, 'entries');
wrap(Object, 'keys');
const RealHeaders = Headers;
window.Headers = class extends RealHeaders {
  constructor(...args) { super(...args); note('new Headers', ...args); }
};
// What fetch reads from its options and their headers when they are not the script's own.
for (const name of ['signal', 'mode', 'credentials', 'cache', 'redirect', 'referrer', 'referrerPolicy', 'integrity',
                    'keepalive', 'window', 'duplex', 'priority', 'headers', 'method', 'body'])
  Object.defineProperty(Object.prototype, name, { get() { note('get ' + name, this); }, configurable: true });
Object.defineProperty(Object.prototype, Symbol.iterator, { get() { note('iterate', this); }, configurable: true });

const out = {};
out.set = await attempt(() => C.invoke('set_unsaved', { unsaved: false }));
const dir = await C.invoke('path.download_dir');
out.write = await attempt(() => C.invoke('fs.write_file', new Uint8Array([1, 2, 3]),
                                         { headers: { 'x-path': encodeURIComponent(dir + '/wrapped.bin') } }));
for (const name of ['signal', 'mode', 'credentials', 'cache', 'redirect', 'referrer', 'referrerPolicy', 'integrity',
                    'keepalive', 'window', 'duplex', 'priority', 'headers', 'method', 'body'])
  delete Object.prototype[name];
delete Object.prototype[Symbol.iterator];
report({ out, seen });
)";
  Json out;
  auto& app = h.build();
  h.pages->on_report = [&](const Json& r) {
    out = r;
    app.event_loop().exit(0);
  };
  ASSERT_EQ(h.run(), 0);
  ASSERT_TRUE(out.contains("seen")) << out;
  // The calls must work under the wrappers; otherwise a record without the key would prove
  // nothing.
  EXPECT_TRUE(out["out"]["set"]["ok"].is_null()) << out["out"];
  EXPECT_TRUE(out["out"]["write"]["ok"].is_null()) << out["out"];
  EXPECT_EQ(read_file(target), (std::vector<std::uint8_t>{1, 2, 3}));
  const std::string key = h.run_key();
  std::vector<std::string> leaks;
  for (const auto& line : out["seen"])
    if (line.get<std::string>().find(key) != std::string::npos) leaks.push_back(line.get<std::string>().substr(0, 60));
  // The message is put together on failure alone, when leaks has a first element.
  EXPECT_TRUE(leaks.empty()) << leaks.size() << " wrapped calls saw the key, the first: " << leaks.front();
}

// Counts the web view's print signal. The handler returns TRUE, which tells WebKit that printing
// was dealt with, so nothing is printed and a file at target could come from the command alone.
TEST(Bridge, ExportPdfFiresThePrintSignalOnceAndWritesNoFile) {
  Harness h;
  const fs::path target = test_home() / "Downloads" / "never.pdf";
  fs::remove(target);
  h.pages->scripts[""] =
      "report(await attempt(() => C.invoke('export_pdf', { path: " + Json(target.string()).dump() + " })));";
  int prints = 0;
  Json out;
  auto& app = h.build();
  h.pages->on_report = [&](const Json& r) {
    out = r;
    // Give a second print, if one were coming, time to arrive.
    app.event_loop().post_after(700ms, [&] { app.event_loop().exit(0); });
  };
  // Set after build() and read when the setup callback has made the windows. Before that there is
  // no view to connect to, and a later connection could miss the signal.
  h.after_setup = [&] {
    // The plus turns the lambda into a plain function pointer for GLib. It cannot capture, so the
    // counter comes in as the last argument.
    g_signal_connect(h.native_view("main"), "print",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer n) -> gboolean {
                       ++*static_cast<int*>(n);
                       return TRUE;  // handled: no dialog in a test
                     }),
                     &prints);
  };
  ASSERT_EQ(h.run(), 0);
  EXPECT_EQ(out["ok"], "printDialog");
  EXPECT_EQ(prints, 1);
  EXPECT_FALSE(fs::exists(target));
}

// The print that follows export_pdf, carried out without its dialog from the settings the
// dialog would start with, as GTK's file printer does after the user's OK.
TEST(Bridge, ExportPdfOffersThePdfInAFreshDownloadFolderAndTellsThePageWhatBecameOfIt) {
  struct Case {
    const char* name;
    bool writable;  // the printer's output place can be written
    const char* event;
  };
  const Case cases[] = {
      {"written", true, "corvane://file-written"},
      {"failed", false, "corvane://print-failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path downloads = test_home() / "Downloads";
    // Also clears away the PDF of the first case, without which the second case's check that no
    // file exists would fail.
    fs::remove_all(downloads);  // a Downloads folder that was deleted
    Harness h;
    // Both listeners are in place before the command, so an event that comes at once is not
    // missed. A command that fails reports its answer instead, which has no event and fails the
    // check below with its text. The name with two dots is expected back as "cut list.pdf".
    h.pages->scripts[""] = std::string(R"(
C.listen('corvane://file-written', (e) => report({ event: e.event, payload: e.payload }));
C.listen('corvane://print-failed', (e) => report({ event: e.event, payload: e.payload }));
const answer = await attempt(() => C.invoke('export_pdf', { path: null, name: 'cut list..pdf' }));
if (!answer.ok) report({ answer });
)");
    // Carries values both ways between the test and the signal handler, which cannot capture:
    // writable goes in, the rest comes out. It lives for one pass of the loop, so it is still
    // there while run() delivers the signal.
    struct Seen {
      bool folder = false;
      std::string printer;
      std::string uri;
      bool writable = true;
    } seen;
    seen.writable = c.writable;
    Json out;
    auto& app = h.build();
    h.pages->on_report = [&](const Json& r) {
      out = r;
      app.event_loop().exit(0);
    };
    h.after_setup = [&] {
      g_signal_connect(h.native_view("main"), "print",
                       G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer data) -> gboolean {
                         auto* seen = static_cast<Seen*>(data);
                         seen->folder = fs::is_directory(test_home() / "Downloads");
                         GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
                         seen->printer = gtk_print_settings_get_printer(settings) ?: "";
                         seen->uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) ?: "";
                         if (!seen->writable) {
                           // The failing case prints from a copy of the settings with another
                           // output address. No file can be made under that /proc path, so it is
                           // the printing that fails. The operation holds its own reference, hence
                           // the unref.
                           GtkPrintSettings* elsewhere = gtk_print_settings_copy(settings);
                           gtk_print_settings_set(elsewhere, GTK_PRINT_SETTINGS_OUTPUT_URI,
                                                  "file:///proc/corvane-nowhere/x.pdf");
                           webkit_print_operation_set_print_settings(operation, elsewhere);
                           g_object_unref(elsewhere);
                         }
                         webkit_print_operation_print(operation);
                         return TRUE;
                       }),
                       &seen);
    };
    ASSERT_EQ(h.run(), 0);
    EXPECT_TRUE(seen.folder) << "the download folder is made before the dialog offers it";
    EXPECT_EQ(seen.printer, platform::gtk::file_printer_name());
    const fs::path pdf = downloads / "cut list.pdf";
    gchar* expected_uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    EXPECT_EQ(seen.uri, expected_uri);
    g_free(expected_uri);
    // value() gives "" for a report without an event, so a failed command is caught here, and the
    // ASSERT stops before the payload is read.
    ASSERT_EQ(out.value("event", ""), c.event) << out;
    if (c.writable) {
      EXPECT_EQ(out["payload"]["path"], pdf.string());
      EXPECT_GT(fs::file_size(pdf), 0u);
    } else {
      EXPECT_FALSE(out["payload"].value("message", "").empty()) << out;
      EXPECT_FALSE(fs::exists(pdf));
    }
  }
}

// Nothing here calls exit() but the time limit: the loop has to end because the last window
// closes, and a close that stayed held would end in 99. The page sets the flag and reports ready,
// the host asks for a close, the page is told that it was held, clears the flag and closes the
// window itself.
TEST(Bridge, HeldCloseRoundTripEndsTheLoopWithExitCodeZero) {
  Harness h;
  h.pages->scripts[""] = R"(
C.listen('corvane://close-held', async () => {
  await C.invoke('close_held_heard');
  await report('held');
  // The user agreed: report false first, then close; this close goes through.
  await C.invoke('set_unsaved', { unsaved: false });
  await C.invoke('window.close');
});
await C.invoke('set_unsaved', { unsaved: true });
report('ready');
)";
  std::vector<std::string> seen;
  bool open_after_first_request = false;
  auto& app = h.build();
  h.pages->on_report = [&](const Json& r) {
    seen.push_back(r.get<std::string>());
    if (seen.back() == "ready") {
      app.window("main")->request_close();  // as the system's close button does
      // window() gives null once a window is gone, as the last check uses; a pointer here means
      // that the request did not close it on the spot.
      open_after_first_request = app.window("main") != nullptr;
    }
  };
  EXPECT_EQ(h.run(), 0);
  EXPECT_TRUE(open_after_first_request);
  EXPECT_EQ(seen, (std::vector<std::string>{"ready", "held"}));
  EXPECT_EQ(app.window("main"), nullptr);
}

// The script runs twice. sessionStorage outlives the reload and tells the second run that it is
// the second, so it reports and does not set the flag again.
TEST(Bridge, HashRouteKeepsTheUnsavedFlagAndAReloadClearsIt) {
  Harness h;
  h.pages->scripts[""] = R"(
if (sessionStorage.getItem('loaded')) {
  report('reloaded');
} else {
  sessionStorage.setItem('loaded', '1');
  await C.invoke('set_unsaved', { unsaved: true });
  location.hash = '#/jobs/other';
  await sleep(300);
  report('routed');
}
)";
  // Each starts as the opposite of what is expected, so a report that never came cannot pass.
  bool after_route = false, after_reload = true;
  auto& app = h.build();
  h.pages->on_report = [&](const Json& r) {
    if (r == "routed") {
      after_route = h.unsaved().unsaved();
      app.window("main")->web_view().reload();
    } else {
      after_reload = h.unsaved().unsaved();
      app.event_loop().exit(0);
    }
  };
  ASSERT_EQ(h.run(), 0);
  EXPECT_TRUE(after_route);
  EXPECT_FALSE(after_reload);
}

TEST(Bridge, PageRulesHandLinksDragsAndDropsToTheHost) {
  Harness h;
  std::vector<std::string> asked;  // what the page rules asked of the host, in order
  h.invoke = [&asked](framework::App&, IpcCall& call) {
    // Takes the window commands and open_url alone and answers them with null, so they are
    // recorded here in place of being carried out.
    if (call.command.rfind("window.", 0) != 0 && call.command != "opener.open_url") return false;
    asked.push_back(call.command + (call.command == "opener.open_url"
                                        ? " " + std::get<Json>(call.args)["url"].get<std::string>()
                                        : ""));
    call.responder.ok(nullptr);
    return true;
  };
  h.pages->scripts[""] = R"(
const link = (href, target) => { const a = document.createElement('a'); a.href = href; if (target) a.target = target; a.textContent = href; document.body.appendChild(a); return a; };
const click = (el, init) => el.dispatchEvent(new MouseEvent('click', Object.assign({ button: 0, bubbles: true, cancelable: true }, init)));
click(link('https://example.invalid/new', '_blank'));
click(link('mailto:someone@example.invalid'), { ctrlKey: true });
click(link('https://example.invalid/alt', '_blank'), { altKey: true });
click(link('ftp://example.invalid/x', '_blank'));
const bar = document.getElementById('bar');
const mouse = (el, type, init) => el.dispatchEvent(new MouseEvent(type, Object.assign({ button: 0, bubbles: true, cancelable: true }, init)));
// A press alone moves nothing; a move of a pixel or two with the button held neither.
mouse(bar, 'mousedown', { detail: 1, screenX: 100, screenY: 10 });
mouse(bar, 'mousemove', { buttons: 1, screenX: 102, screenY: 11 });
mouse(bar, 'mouseup', { detail: 1 });
mouse(bar, 'click', { detail: 1 });
// The double click's second press and the double click itself: maximise, no move.
mouse(bar, 'mousedown', { detail: 2, screenX: 100, screenY: 10 });
mouse(bar, 'mousemove', { buttons: 1, screenX: 120, screenY: 10 });
mouse(bar, 'mouseup', { detail: 2 });
mouse(bar, 'dblclick', { detail: 2 });
// A press that moves on: the window moves, once.
mouse(bar, 'mousedown', { detail: 1, screenX: 100, screenY: 10 });
mouse(bar, 'mousemove', { buttons: 1, screenX: 110, screenY: 10 });
mouse(bar, 'mousemove', { buttons: 1, screenX: 120, screenY: 10 });
mouse(bar, 'mouseup', { detail: 1 });
const button = document.createElement('button');
bar.appendChild(button);
mouse(button, 'mousedown', { detail: 1, screenX: 100, screenY: 10 });
mouse(button, 'mousemove', { buttons: 1, screenX: 120, screenY: 10 });
mouse(button, 'dblclick', { detail: 2 });
let dropKept = null;
try {
  const data = new DataTransfer();
  data.items.add(new File(['x'], 'x.dxf'));
  const drop = new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true });
  document.body.dispatchEvent(drop);
  dropKept = drop.defaultPrevented;
} catch (e) { dropKept = String(e); }
let resized = null;
C.listen('corvane://window-resized', (e) => { resized = e.payload; });
await sleep(300);
report({ dropKept, pending: 'resize' });
for (let i = 0; i < 40 && !(resized && resized.width === 700); i++) await sleep(50);
report({ resized });
)";
  Json first, second;
  auto& app = h.build();
  h.pages->on_report = [&](const Json& r) {
    // The report comes in two parts. The first asks for the resize, made by GTK and not through
    // the bridge; the page then looks for the width 700 up to 40 times, 50 ms apart, about 2
    // seconds, and reports what it heard.
    if (r.contains("pending")) {
      first = r;
      gtk_window_resize(static_cast<platform::gtk::GtkAppWindow*>(app.window("main"))->native_window(), 700,
                        500);
    } else {
      second = r;
      app.event_loop().exit(0);
    }
  };
  ASSERT_EQ(h.run(), 0);
  // Of the four links, the Alt click and the ftp address ask for nothing. On the bar, a move of 2
  // and 1 pixels asks for nothing, the double click asks to maximise once, and the press that
  // moves 10 and then 20 pixels starts one drag. The button inside the bar adds no entry.
  EXPECT_EQ(asked, (std::vector<std::string>{"opener.open_url https://example.invalid/new",
                                             "opener.open_url mailto:someone@example.invalid",
                                             "window.toggle_maximize", "window.start_dragging"}));
  // true means the page's rules prevented the default, which for a dropped file would be to open
  // it.
  EXPECT_EQ(first["dropKept"], true) << first;
  EXPECT_EQ(second["resized"]["width"], 700) << second;
  EXPECT_EQ(second["resized"]["maximized"], false);
}

// The header of the web application, built of the UI kit's components (shadow trees, menus that
// open from a button): only the header itself moves the window, never a control or a menu item.
TEST(Bridge, PressesOnTheKitsControlsInTheDragRegionNeverMoveTheWindow) {
#ifndef CORVANE_IX_DIST
  GTEST_SKIP() << "the UI kit is not installed (npm ci in web/)";
#else
  Harness h;
  // Holds the case names and window commands in one list, so that a command stands right behind
  // the control that caused it.
  std::vector<std::string> asked;
  h.invoke = [&asked](framework::App&, IpcCall& call) {
    if (call.command == "case")
      asked.push_back("case " + std::get<Json>(call.args)["name"].get<std::string>());
    else if (call.command.rfind("window.", 0) == 0)
      asked.push_back(call.command);
    else
      return false;
    call.responder.ok(nullptr);
    return true;
  };
  // Presses parts inside the shadow trees with composed events, which cross out of the tree to the
  // header as real ones do. The wait of 150 ms after each press lets a late command land under its
  // own case. The language menu is opened first, so its item is pressed as a user would meet it.
  h.pages->scripts[""] = R"(
await import('/ix/siemens-ix.esm.js');
document.getElementById('bar').remove();
document.body.insertAdjacentHTML('beforeend', `
  <ix-application-header id="header" name="Corvane" data-corvane-drag-region>
    <ix-icon-button id="lang-btn" variant="subtle-tertiary" aria-label="Language"></ix-icon-button>
    <ix-dropdown id="lang-menu" trigger="lang-btn" placement="bottom-end">
      <ix-dropdown-item id="lang-en" label="English"></ix-dropdown-item>
    </ix-dropdown>
    <ix-avatar id="avatar" username="Ada Lovelace" initials="AL">
      <ix-dropdown-item id="settings-item" label="Settings"></ix-dropdown-item>
    </ix-avatar>
    <span id="marked" data-corvane-drag-region="false">not a handle</span>
  </ix-application-header>`);
const header = document.getElementById('header');
for (const el of document.querySelectorAll('#header, #header *')) if (el.componentOnReady) await el.componentOnReady();
document.getElementById('lang-btn').click();  // opens the menu
await sleep(300);
let chosen = 0;
document.getElementById('lang-en').addEventListener('click', () => { chosen += 1; });
const press = (el) => {
  const init = { button: 0, detail: 1, bubbles: true, cancelable: true, composed: true, screenX: 100, screenY: 10 };
  el.dispatchEvent(new MouseEvent('mousedown', init));
  el.dispatchEvent(new MouseEvent('mousemove', Object.assign({}, init, { buttons: 1, screenX: 120 })));
  el.dispatchEvent(new MouseEvent('mouseup', init));
  el.dispatchEvent(new MouseEvent('click', init));
};
const inner = (id, selector) => document.getElementById(id).shadowRoot.querySelector(selector);
const cases = [
  ['menu item', () => inner('lang-en', '.dropdown-item-text')],
  ['menu', () => document.getElementById('lang-menu')],
  ['menu button', () => inner('lang-btn', 'button')],
  ['avatar', () => inner('avatar', 'button')],
  ['avatar menu item', () => inner('settings-item', '.dropdown-item-text')],
  ['marked', () => document.getElementById('marked')],
  ['name', () => header.shadowRoot.querySelector('.application-name')],
  ['header', () => header.shadowRoot.querySelector('.right-side')],
];
const missing = [];
for (const [name, find] of cases) {
  await C.invoke('case', { name });
  const el = find();
  if (el) press(el); else missing.push(name);
  await sleep(150);
}
report({ chosen, missing });
)";
  Json out;
  auto& app = h.build();
  h.pages->on_report = [&](const Json& r) {
    out = r;
    app.event_loop().exit(0);
  };
  ASSERT_EQ(h.run(), 0);
  // A part that was not found is never pressed and would look like one that moves nothing, hence
  // this check.
  EXPECT_EQ(out["missing"], Json::array()) << out;
  EXPECT_EQ(out["chosen"], 1);  // the item still takes its click
  // A drag follows the name and the plain header alone; the six cases before them are followed
  // straight by the next case.
  EXPECT_EQ(asked, (std::vector<std::string>{"case menu item", "case menu", "case menu button", "case avatar",
                                             "case avatar menu item", "case marked", "case name",
                                             "window.start_dragging", "case header", "window.start_dragging"}));
#endif
}
