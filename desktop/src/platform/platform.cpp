/*
 * Orders header names without regard to case, and lets a request be answered once: all copies of a
 * responder share one state, whose destructor delivers a 500 if none of them answered.
 */
#include "platform/platform.hpp"

#include <algorithm>
#include <cctype>

namespace corvane::platform {

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

struct SchemeResponder::State {
  std::function<void(SchemeResponse)> deliver;
  bool answered = false;

  ~State() {
    if (!answered && deliver) {
      SchemeResponse response;
      response.status = 500;
      response.headers["Content-Type"] = "text/plain; charset=utf-8";
      const std::string text = "the request was not answered";
      response.body.assign(text.begin(), text.end());
      deliver(std::move(response));
    }
  }
};

SchemeResponder::SchemeResponder(std::function<void(SchemeResponse)> deliver)
    : state_(std::make_shared<State>()) {
  state_->deliver = std::move(deliver);
}

void SchemeResponder::operator()(SchemeResponse response) const {
  if (state_->answered) return;
  // Set before delivering, so that a call made from within deliver returns at the check above.
  state_->answered = true;
  state_->deliver(std::move(response));
}

}  // namespace corvane::platform
