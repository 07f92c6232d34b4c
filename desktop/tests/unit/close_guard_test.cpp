/*
 * Plays close requests against a fake clock and records the events sent to the page. Unsaved work
 * holds the window, a page that stays silent loses the hold three seconds after it began, and an
 * answer from the page starts the measuring anew.
 */
#include <gtest/gtest.h>

#include "fake_platform.hpp"
#include "unsaved/close_guard.hpp"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

using corvane::testing::FakeClock;

// Records event names in order, and fails the test if an event carries a payload.
struct RecordingEvents : EventSink {
  std::vector<std::string> sent;
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    EXPECT_TRUE(payload.is_null());
    sent.emplace_back(event);
  }
};

struct CloseGuardTest : ::testing::Test {
  Unsaved state;
  FakeClock clock;
  RecordingEvents events;
  // Times count from 100 s after the clock's zero, so 5000ms puts the clock at 105 s.
  bool close_at(std::chrono::milliseconds t) {
    clock.t = Unsaved::TimePoint{} + 100s + t;
    return handle_close_request(&state, clock, events);
  }
};

}  // namespace

TEST_F(CloseGuardTest, CleanStateClosesAtOnceWithoutEvent) {
  EXPECT_TRUE(close_at(0ms));
  EXPECT_TRUE(events.sent.empty());
}

TEST_F(CloseGuardTest, UnansweredHoldIsLetGoThreeSecondsAfterTheFirstHold) {
  state.set_unsaved(true);
  EXPECT_FALSE(close_at(0ms));
  EXPECT_FALSE(close_at(1500ms));  // does not move the reference
  EXPECT_FALSE(close_at(2999ms));
  EXPECT_TRUE(close_at(3000ms));
  // Three events for four requests: the one that lets the window go sends none.
  EXPECT_EQ(events.sent, std::vector<std::string>(3, "corvane://close-held"));
  EXPECT_FALSE(state.held());
}

TEST_F(CloseGuardTest, AcknowledgedHoldsAreMeasuredAfresh) {
  state.set_unsaved(true);
  EXPECT_FALSE(close_at(0ms));
  state.close_held_heard();
  EXPECT_TRUE(state.unsaved());
  // Without the acknowledgement this would be 3.5 s after the first hold and would close.
  EXPECT_FALSE(close_at(3500ms));  // a fresh hold, not a late one
  state.set_unsaved(true);         // set_unsaved also clears the hold
  EXPECT_FALSE(close_at(7000ms));
  // The hold began at 7000ms, so this is 2999 ms in and still held.
  EXPECT_FALSE(close_at(9999ms));
  EXPECT_TRUE(close_at(10000ms));
}

TEST_F(CloseGuardTest, ClockGoingBackwardsHolds) {
  state.set_unsaved(true);
  EXPECT_FALSE(close_at(5000ms));
  EXPECT_FALSE(close_at(0ms));
  // The earlier request did not move the hold, which still stands at 100 s plus 5 s.
  EXPECT_EQ(*state.held(), Unsaved::TimePoint{} + 105s);
}

TEST_F(CloseGuardTest, PageLoadClearsFlagAndHold) {
  state.set_unsaved(true);
  EXPECT_FALSE(close_at(0ms));
  handle_page_load_started(&state);
  EXPECT_FALSE(state.unsaved());
  EXPECT_FALSE(state.held());
  EXPECT_TRUE(close_at(100ms));
}

TEST_F(CloseGuardTest, PageReportingFalseBeforeClosingGoesThrough) {
  state.set_unsaved(true);
  EXPECT_FALSE(close_at(0ms));
  state.close_held_heard();
  state.set_unsaved(false);
  EXPECT_TRUE(close_at(200ms));
}

TEST(CloseGuardWithoutState, NothingIsHeld) {
  FakeClock clock;
  RecordingEvents events;
  EXPECT_TRUE(handle_close_request(nullptr, clock, events));
  handle_page_load_started(nullptr);
  EXPECT_TRUE(events.sent.empty());
}
