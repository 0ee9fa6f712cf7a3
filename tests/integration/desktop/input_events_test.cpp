#include <gtest/gtest.h>

#include <algorithm>

#include "capture/input_event_recorder.h"
#include "capture/pause_clock.h"
#include "desktop_support.h"
#include "platform/host_clock.h"

namespace brimlet {
namespace {

using testing::waitUntil;
using testing::xdotool;
using Kind = InputEvent::Kind;

std::vector<InputEvent> ofKind(const std::vector<InputEvent>& events, Kind kind) {
  std::vector<InputEvent> found;
  std::copy_if(events.begin(), events.end(), std::back_inserter(found),
               [&](const InputEvent& event) { return event.kind == kind; });
  return found;
}

class InputEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
    recorder_.setPauseClock(clock_);
    recorder_.start();
  }
  // Waits for the events xdotool made to come through.
  void waitForEvents(std::size_t count) {
    EXPECT_TRUE(waitUntil([&] { return recorder_.eventCount() >= count; }))
        << "only " << recorder_.eventCount() << " events";
  }

  std::shared_ptr<PauseClock> clock_ = std::make_shared<PauseClock>();
  InputEventRecorder recorder_;
};

TEST_F(InputEvents, ClicksCarryTheirButtonPositionAndCount) {
  ASSERT_TRUE(xdotool({"mousemove", "100", "200", "click", "1"}));
  // Elsewhere, so that these do not continue the first click's series.
  ASSERT_TRUE(xdotool({"mousemove", "300", "300", "click", "--repeat", "2", "--delay", "80", "1"}));
  ASSERT_TRUE(xdotool({"click", "3"}));
  waitForEvents(8);
  const std::vector<InputEvent> downs = ofKind(recorder_.stop(), Kind::mouseDown);
  ASSERT_EQ(downs.size(), 4u);
  EXPECT_EQ(downs[0].button, 0);
  EXPECT_EQ(downs[0].clickCount, 1);
  EXPECT_EQ(downs[0].x, 100);
  EXPECT_EQ(downs[0].y, 200);
  EXPECT_EQ(downs[2].clickCount, 2) << "the second of two quick clicks";
  EXPECT_EQ(downs[3].button, 1) << "a right click";
}

TEST_F(InputEvents, ClicksReleaseWithTheirPressAndPosition) {
  ASSERT_TRUE(xdotool({"mousemove", "100", "200", "click", "1"}));
  waitForEvents(2);
  const std::vector<InputEvent> events = recorder_.stop();
  const std::vector<InputEvent> ups = ofKind(events, Kind::mouseUp);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].button, 0);
  EXPECT_EQ(ups[0].clickCount, 1);
  EXPECT_EQ(ups[0].x, 100);
  EXPECT_EQ(ups[0].y, 200);
}

TEST_F(InputEvents, AHeldKeyIsOnePressAndOneRelease) {
  ASSERT_TRUE(xdotool({"keydown", "a", "sleep", "1", "keyup", "a"}));
  waitForEvents(2);
  const std::vector<InputEvent> events = recorder_.stop();
  const std::vector<InputEvent> downs = ofKind(events, Kind::keyDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].keyCode, 0);  // the A key
  EXPECT_EQ(ofKind(events, Kind::keyUp).size(), 1u);
}

TEST_F(InputEvents, ModifiersChangeTheFlagsAndGoWithKeys) {
  ASSERT_TRUE(xdotool({"keydown", "shift", "keyup", "shift"}));
  ASSERT_TRUE(xdotool({"key", "ctrl+alt+shift+r"}));
  waitForEvents(10);
  const std::vector<InputEvent> events = recorder_.stop();
  const std::vector<InputEvent> flags = ofKind(events, Kind::flags);
  ASSERT_GE(flags.size(), 2u);
  EXPECT_EQ(flags[0].keyCode, 56);
  EXPECT_EQ(flags[0].flags, 0x20000u);
  EXPECT_EQ(flags[1].keyCode, 56);
  EXPECT_EQ(flags[1].flags, 0u);
  const std::vector<InputEvent> downs = ofKind(events, Kind::keyDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].keyCode, 15);  // R
  EXPECT_EQ(downs[0].flags, 0x40000u | 0x80000u | 0x20000u);
}

TEST_F(InputEvents, WarpsOfThePointerAreMovesAndDragsWithAButtonHeld) {
  ASSERT_TRUE(xdotool({"mousemove", "20", "30"}));
  testing::spin(0.1);
  ASSERT_TRUE(xdotool({"mousemove", "500", "400"}));
  ASSERT_TRUE(waitUntil([&] { return recorder_.eventCount() >= 2; }));
  ASSERT_TRUE(xdotool({"mousedown", "1"}));
  testing::spin(0.1);
  ASSERT_TRUE(xdotool({"mousemove", "600", "450"}));
  testing::spin(0.1);
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  waitForEvents(5);
  const std::vector<InputEvent> events = recorder_.stop();
  const std::vector<InputEvent> moves = ofKind(events, Kind::move);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().x, 500);
  EXPECT_EQ(moves.back().y, 400);
  const std::vector<InputEvent> drags = ofKind(events, Kind::drag);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].button, 0);
  EXPECT_EQ(drags[0].x, 600);
  EXPECT_EQ(drags[0].y, 450);
}

TEST_F(InputEvents, AWheelTurnScrollsVertically) {
  ASSERT_TRUE(xdotool({"click", "5"}));
  waitForEvents(1);
  const std::vector<InputEvent> scrolls = ofKind(recorder_.stop(), Kind::scroll);
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_NE(scrolls[0].scrollY, 0);
  EXPECT_EQ(scrolls[0].scrollX, 0);
}

TEST_F(InputEvents, EventsInsideAPauseAreMissingAndLaterOnesMoveBack) {
  const double pausedAt = platform::hostTimeSeconds();
  clock_->pause(pausedAt);
  ASSERT_TRUE(xdotool({"click", "1"}));
  testing::spin(2 - (platform::hostTimeSeconds() - pausedAt));
  const double resumedAt = platform::hostTimeSeconds();
  clock_->resume(resumedAt);
  EXPECT_EQ(recorder_.eventCount(), 0u);

  testing::spin(1);
  const double before = platform::hostTimeSeconds();
  ASSERT_TRUE(xdotool({"click", "1"}));
  waitForEvents(2);
  const double after = platform::hostTimeSeconds();
  const std::vector<InputEvent> events = recorder_.stop();
  ASSERT_EQ(events.size(), 2u);
  const double paused = resumedAt - pausedAt;
  EXPECT_NEAR(paused, 2, 0.1);
  EXPECT_GE(events[0].t, before - paused);
  EXPECT_LE(events[0].t, after - paused);
}

}  // namespace
}  // namespace brimlet
