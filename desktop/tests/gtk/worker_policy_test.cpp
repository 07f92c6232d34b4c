// A web worker of ours, started from our scheme under the configured policy, tries to reach a
// server on loopback (a port the policy does not name) in every way a worker can: a POST with a
// body, a WebSocket and importScripts. A worker runs under the policy its own script arrived
// with, so none of them may leave the window; its same-origin fetch still works.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "framework/app.hpp"
#include "loopback_http.hpp"
#include "policy_window.hpp"

namespace corvane {
namespace {

using nlohmann::json;

// Files held in memory; the page and its worker are written at test time.
class MemoryAssets final : public framework::AssetProvider {
 public:
  explicit MemoryAssets(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::optional<framework::AssetBytes> get(std::string_view key) const override {
    auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    return framework::AssetBytes(it->second.begin(), it->second.end());
  }
  std::vector<framework::StoredAsset> iter() const override { return {}; }
  std::vector<framework::CspHash> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, std::string> files_;
};

class ReportSink final : public platform::SchemeHandler {
 public:
  ReportSink(platform::EventLoop& loop, json& report) : loop_(loop), report_(report) {}
  void handle(platform::SchemeRequest request, platform::SchemeResponder respond) override {
    report_ = json::parse(request.body.begin(), request.body.end(), nullptr, false);
    respond(platform::SchemeResponse{204, {}, {}});
    loop_.exit(0);
  }

 private:
  platform::EventLoop& loop_;
  json& report_;
};

std::string worker_script(const std::string& server) {
  return R"JS(
const server = ')JS" + server + R"JS(';
const outcome = (promise) => promise.then((value) => 'reached:' + value, (error) => 'refused:' + error.name);
const socket = () => new Promise((resolve, reject) => {
  let ws;
  try { ws = new WebSocket(server.replace('http', 'ws') + '/socket'); } catch (error) { reject(error); return; }
  ws.onopen = () => resolve('open');
  ws.onerror = () => reject(new Error('socket'));
  setTimeout(() => reject(new Error('timeout')), 3000);
});
(async () => {
  const report = {
    post: await outcome(fetch(server + '/post', { method: 'POST', body: 'secret body', mode: 'no-cors' }).then(() => 'sent')),
    socket: await outcome(socket()),
    importScripts: await outcome(new Promise((resolve) => { importScripts(server + '/script.js'); resolve('ran'); })),
    own: await outcome(fetch('/own.txt').then((r) => r.text())),
  };
  postMessage(report);
})();
)JS";
}

TEST(WorkerPolicy, AWorkerOfOursCannotReachLoopback) {
  testing::LoopbackHttp server;
  server.route("/script.js", {200, "OK", "self.reachedScript = true;", true, {{"Content-Type", "text/javascript"}}});

  auto assets = std::make_unique<MemoryAssets>(std::map<std::string, std::string>{
      {"/index.html", "<!doctype html><html><body><script src=\"/main.js\"></script></body></html>"},
      {"/main.js",
       "const worker = new Worker('/worker.js');"
       "const send = (report) => fetch('/__report', { method: 'POST', body: JSON.stringify(report) });"
       "worker.onmessage = (event) => send(event.data);"
       "worker.onerror = (event) => send({ error: String(event.message) });"},
      {"/worker.js", worker_script(server.url(""))},
      {"/own.txt", "own file"},
  });

  json report;
  Result<int> code = testing::run_under_policy("worker-policy", std::move(assets), [&](framework::App& app) {
    app.scheme().route("/__report", std::make_shared<ReportSink>(app.event_loop(), report));
  });
  ASSERT_TRUE(code) << code.error();
  ASSERT_EQ(*code, 0) << "the page never reported";

  SCOPED_TRACE(report.dump());
  ASSERT_TRUE(report.is_object());
  ASSERT_FALSE(report.contains("error"));
  EXPECT_EQ(report["own"], "reached:own file");
  for (const char* way : {"post", "socket", "importScripts"}) {
    EXPECT_TRUE(report[way].get<std::string>().starts_with("refused:")) << way;
  }
  // Nothing at all arrived at the server, not even a refused request.
  EXPECT_EQ(server.total_hits(), 0);
}

}  // namespace
}  // namespace corvane
