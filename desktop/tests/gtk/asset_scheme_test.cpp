// The test web app in a real window through the corvane scheme, under the configured policy: what
// the page may do and what it may not. The page reports its findings with a POST to /__probe.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "fixture_assets.hpp"
#include "framework/app.hpp"
#include "framework/embedded_assets.hpp"
#include "policy_window.hpp"

namespace corvane {
namespace {

using nlohmann::json;

constexpr int kLoads = 2;

// Collects the page's reports; reloads the page until it has reported `kLoads` times.
class ProbeSink final : public platform::SchemeHandler {
 public:
  ProbeSink(platform::EventLoop& loop, std::vector<json>& reports) : loop_(loop), reports_(reports) {}

  void handle(platform::SchemeRequest request, platform::SchemeResponder respond) override {
    reports_.push_back(json::parse(request.body.begin(), request.body.end(), nullptr, false));
    respond(platform::SchemeResponse{204, {}, {}});
    if (reports_.size() < kLoads && request.window) request.window->web_view().reload();
    if (reports_.size() == kLoads) loop_.exit(0);
  }

 private:
  platform::EventLoop& loop_;
  std::vector<json>& reports_;
};

// A violation of `directive` or of one of its -elem and -attr parts.
bool violated(const json& report, const std::string& directive, const std::string& blocked_prefix) {
  for (const json& v : report["violations"])
    if (v.value("directive", "").starts_with(directive) && v.value("blocked", "").starts_with(blocked_prefix))
      return true;
  return false;
}

TEST(AssetScheme, ServesTheWebAppUnderItsPolicy) {
  std::vector<json> reports;
  Result<int> code = testing::run_under_policy("asset-scheme", std::make_unique<framework::EmbeddedAssets>(testing::fixture_assets),
                                               [&](framework::App& app) {
                                                 app.scheme().route("/__probe", std::make_shared<ProbeSink>(app.event_loop(), reports));
                                               });
  ASSERT_TRUE(code) << code.error();
  ASSERT_EQ(*code, 0) << "the page reported " << reports.size() << " of " << kLoads << " times";

  for (const json& report : reports) {
    SCOPED_TRACE(report.dump());
    ASSERT_TRUE(report.is_object());
    ASSERT_FALSE(report.contains("error"));
    EXPECT_EQ(report["rootIsIndex"], true);
    EXPECT_EQ(report["missingIsIndex"], true);
    EXPECT_EQ(report["wasm"], 5);
    EXPECT_EQ(report["hashedInlineRan"], true);
    EXPECT_EQ(report["injectedRan"], false);
    EXPECT_TRUE(violated(report, "script-src", "inline"));
    EXPECT_TRUE(report["otherHost"].get<std::string>().starts_with("error:"));
    EXPECT_TRUE(violated(report, "connect-src", "http://127.0.0.2"));
    EXPECT_FALSE(violated(report, "connect-src", "http://127.0.0.1"));
    EXPECT_EQ(report["shadowStyle"], "rgb(1, 2, 3)");
    EXPECT_EQ(report["styleAttribute"], "rgb(4, 5, 6)");
    EXPECT_EQ(report["pageStyle"], "rgb(10, 20, 30)");
    EXPECT_FALSE(violated(report, "style-src", ""));
    EXPECT_FALSE(report["styleNonce"].get<std::string>().empty());
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0]["styleNonce"], reports[1]["styleNonce"]);
}

}  // namespace
}  // namespace corvane
