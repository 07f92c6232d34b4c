// The GTK back end in a real window: the scheme's requests and answers as a page sees them,
// document-start scripts, page loads, close requests and the loop's exit code.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/gtk/gtk_platform.hpp"

using namespace corvane::platform;
using namespace std::chrono_literals;

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Serves `page` at every GET and answers POSTs with what it received; keeps every request.
class RecordingHandler final : public SchemeHandler {
 public:
  explicit RecordingHandler(std::string page) : page_(std::move(page)) {}
  void handle(SchemeRequest request, SchemeResponder respond) override {
    SchemeResponse response;
    if (request.method == "POST") {
      response.headers["Content-Type"] = "text/x-probe";
      response.headers["X-Answer"] = "yes";
      response.body = text("got " + std::to_string(request.body.size()));
    } else {
      response.headers["Content-Type"] = "text/html; charset=utf-8";
      response.body = text(page_);
    }
    requests.push_back(std::move(request));
    respond(std::move(response));
  }
  std::vector<SchemeRequest> requests;

 private:
  std::string page_;
};

// Polls `done` every 50 ms; ends the loop with 0 when it holds, with 1 after `limit`.
void exit_when(EventLoop& loop, std::function<bool()> done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  auto check = std::make_shared<std::function<void()>>();
  *check = [&loop, done, deadline, check]() {
    if (done()) return loop.exit(0);
    if (std::chrono::steady_clock::now() > deadline) return loop.exit(1);
    loop.post_after(50ms, *check);
  };
  loop.post_after(50ms, *check);
}

WindowConfig probe_window(const std::string& label) {
  WindowConfig config;
  config.label = label;
  config.title = "probe";
  config.width = 400;
  config.height = 300;
  return config;
}

}  // namespace

TEST(GtkWebView, SchemeRequestsScriptsAndPageLoads) {
  // The page reports, through its title, what the injected script left and what the answer to
  // its POST looked like.
  const std::string page = R"(<!doctype html><title>loading</title><script>
    const probe = window.__probe || 'absent';
    fetch('/echo?x=1', {method: 'POST', headers: {'X-Probe': probe},
                        body: new Uint8Array([0, 1, 2, 255])})
      .then(r => r.text().then(t => {
        document.title = 'done ' + r.status + ' ' + r.headers.get('content-type') + ' ' +
                         r.headers.get('x-answer') + ' ' + t + ' ' + probe;
      }))
      .catch(e => { document.title = 'failed ' + e; });
  </script>)";
  // A page of another origin posts to ours: it cannot read the answer (no CORS grant), and its
  // request is marked as not from our origin.
  const std::string foreign_page = R"(<!doctype html><title>loading</title><script>
    fetch('corvane://localhost/echo', {method: 'POST', body: 'abcd'})
      .then(() => { document.title = 'done read'; },
            () => { document.title = 'failed ' + (window.__probe || 'absent'); });
  </script>)";
  auto platform = gtk::make_platform({"com.vorn.corvane.test", std::nullopt});
  EventLoop& loop = *platform->event_loop;
  auto own = std::make_shared<RecordingHandler>(page);
  auto other = std::make_shared<RecordingHandler>(foreign_page);
  loop.register_scheme("corvane", own);
  loop.register_scheme("elsewhere", other);

  const auto data = std::filesystem::temp_directory_path() / ("corvane-gtk-" + std::to_string(::getpid()));
  WebViewOptions options;
  options.data_dir = data / "data";
  options.cache_dir = data / "cache";
  options.scripts.push_back(UserScript{"window.__probe = 'injected';", {"corvane://localhost/*"}});

  options.url = "corvane://localhost/index.html";
  auto ours = loop.create_window(probe_window("ours"), options);
  ASSERT_TRUE(ours) << ours.error();
  options.url = "elsewhere://localhost/index.html";
  auto theirs = loop.create_window(probe_window("theirs"), options);
  ASSERT_TRUE(theirs) << theirs.error();

  std::vector<PageLoadEvent::Phase> phases;
  (*ours)->on_page_load([&](const PageLoadEvent& event) { phases.push_back(event.phase); });

  auto finished = [](Window* w) { return w->title().rfind("done", 0) == 0 || w->title().rfind("failed", 0) == 0; };
  exit_when(loop, [&] { return finished(*ours) && finished(*theirs); }, 30s);
  auto code = loop.run();
  ASSERT_TRUE(code);
  ASSERT_EQ(*code, 0) << "titles: " << (*ours)->title() << " / " << (*theirs)->title();

  // The answer's status, headers (Content-Type from the header map) and body reach the page,
  // and the document-start script ran only on our origin.
  EXPECT_EQ((*ours)->title(), "done 200 text/x-probe yes got 4 injected");
  EXPECT_EQ((*theirs)->title(), "failed absent");
  EXPECT_EQ(phases, (std::vector{PageLoadEvent::Phase::Started, PageLoadEvent::Phase::Finished}));

  std::vector<SchemeRequest> from_ours, from_theirs;
  for (auto& request : own->requests) {
    (request.window_label == "ours" ? from_ours : from_theirs).push_back(request);
  }
  ASSERT_EQ(from_ours.size(), 2u);
  const SchemeRequest& get = from_ours[0];
  EXPECT_EQ(get.method, "GET");
  EXPECT_EQ(get.path, "/index.html");
  const SchemeRequest& post = from_ours[1];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.uri, "corvane://localhost/echo?x=1");
  EXPECT_EQ(post.path, "/echo");
  EXPECT_EQ(post.body, (Bytes{0, 1, 2, 255}));
  EXPECT_EQ(post.headers.count("x-probe"), 1u);
  if (post.headers.count("x-probe")) EXPECT_EQ(post.headers.at("X-Probe"), "injected");
  EXPECT_EQ(post.headers.count("Origin"), 0u);  // same-origin requests carry none
  EXPECT_EQ(post.window, *ours);
  EXPECT_EQ(post.page_uri, "corvane://localhost/index.html");
  EXPECT_TRUE(post.from_own_origin);

  ASSERT_EQ(from_theirs.size(), 1u);
  const SchemeRequest& foreign = from_theirs[0];
  EXPECT_EQ(foreign.body, text("abcd"));
  EXPECT_EQ(foreign.page_uri, "elsewhere://localhost/index.html");
  EXPECT_FALSE(foreign.from_own_origin);
  EXPECT_EQ(foreign.headers.count("Origin"), 1u);

  platform.reset();
  std::filesystem::remove_all(data);
}

TEST(GtkWebView, CloseRequestCanBeRefusedAndLastWindowEndsTheLoop) {
  auto platform = gtk::make_platform({"com.vorn.corvane.test", std::nullopt});
  EventLoop& loop = *platform->event_loop;
  loop.register_scheme("corvane", std::make_shared<RecordingHandler>("<title>page</title>"));
  WebViewOptions options;
  options.url = "corvane://localhost/index.html";
  const auto data = std::filesystem::temp_directory_path() / ("corvane-gtk-close-" + std::to_string(::getpid()));
  options.data_dir = data / "data";
  options.cache_dir = data / "cache";
  auto window = loop.create_window(probe_window("main"), options);
  ASSERT_TRUE(window) << window.error();

  int asked = 0;
  bool destroyed = false;
  (*window)->on_close_requested([&] { return ++asked > 1; });  // refuse the first request only
  (*window)->on_destroyed([&] { destroyed = true; });
  loop.post_after(200ms, [&] {
    (*window)->request_close();
    EXPECT_EQ(loop.window("main"), *window);  // still open
    loop.post_after(200ms, [&] { (*window)->request_close(); });
  });
  loop.post_after(20s, [&] { loop.exit(1); });  // safety net
  auto code = loop.run();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);  // the last window closing ends the loop with 0
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(loop.window("main"), nullptr);
  platform.reset();
  std::filesystem::remove_all(data);
}

TEST(GtkWebView, ExitCodeAndFirstThread) {
  auto platform = gtk::make_platform({"com.vorn.corvane.test", std::this_thread::get_id()});
  platform->event_loop->post([&] { platform->event_loop->exit(42); });
  auto code = platform->event_loop->run();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 42);

  // Any other thread than the first is refused.
  std::optional<corvane::Result<int>> elsewhere;
  auto other = gtk::make_platform({"com.vorn.corvane.test", std::this_thread::get_id()});
  std::thread([&] { elsewhere = other->event_loop->run(); }).join();
  ASSERT_TRUE(elsewhere.has_value());
  EXPECT_FALSE(elsewhere->ok());
}
