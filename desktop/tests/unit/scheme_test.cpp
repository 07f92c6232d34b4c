/*
 * Checks how scheme requests are routed and answered, and how header names compare. The routing
 * test registers handlers that each answer with a fixed status, so the status that comes back
 * tells which handler took the request. The responder test counts the answers that reach the
 * callback.
 */
#include <gtest/gtest.h>

#include "framework/scheme_router.hpp"

using corvane::platform::SchemeRequest;
using corvane::platform::SchemeResponder;
using corvane::platform::SchemeResponse;

namespace {

class Named final : public corvane::platform::SchemeHandler {
 public:
  explicit Named(int status) : status_(status) {}
  void handle(SchemeRequest, SchemeResponder respond) override {
    SchemeResponse response;
    response.status = status_;
    respond(std::move(response));
  }

 private:
  int status_;
};

// The status stays 0 unless the responder has run by the time handle returns, so this only suits
// handlers that answer at once.
int status_for(corvane::framework::SchemeRouter& router, const std::string& path) {
  int status = 0;
  SchemeRequest request;
  request.path = path;
  router.handle(request, SchemeResponder([&](SchemeResponse response) { status = response.status; }));
  return status;
}

}  // namespace

TEST(SchemeRouter, PrefixRoutesBeforeFallback) {
  corvane::framework::SchemeRouter router;
  router.route("/__ipc/", std::make_shared<Named>(201));
  router.route("/__ipc/special", std::make_shared<Named>(202));  // later routes never shadow earlier ones
  router.set_fallback(std::make_shared<Named>(200));
  EXPECT_EQ(status_for(router, "/__ipc/ping"), 201);
  EXPECT_EQ(status_for(router, "/__ipc/special"), 201);
  // Without the closing slash the path does not begin with "/__ipc/", so it goes to the fallback.
  EXPECT_EQ(status_for(router, "/__ipc"), 200);
  EXPECT_EQ(status_for(router, "/index.html"), 200);
}

TEST(SchemeResponder, AnswersOnceAndFailsWhenDropped) {
  std::vector<int> answers;
  {
    SchemeResponder respond([&](SchemeResponse response) { answers.push_back(response.status); });
    // Both copies share one answer: the 204 given through the copy uses it up, and the later 200
    // never reaches the callback.
    SchemeResponder copy = respond;
    copy(SchemeResponse{204, {}, {}});
    respond(SchemeResponse{200, {}, {}});
  }
  EXPECT_EQ(answers, std::vector<int>{204});

  answers.clear();
  { SchemeResponder forgotten([&](SchemeResponse response) { answers.push_back(response.status); }); }
  // The responder left its scope unanswered, so the callback received a 500.
  EXPECT_EQ(answers, std::vector<int>{500});
}

TEST(Headers, NamesIgnoreCase) {
  corvane::platform::Headers headers;
  headers["Content-Type"] = "text/html";
  headers["content-type"] = "application/json";
  EXPECT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers.at("CONTENT-TYPE"), "application/json");
}
