#include <gtest/gtest.h>

#include <memory>

#include "capture/click_counter.h"
#include "capture/input_event_recorder.h"
#include "capture/move_throttle.h"
#include "capture/pause_clock.h"
#include "capture/recording_error.h"
#include "capture/recording_finishing.h"
#include "platform/host_clock.h"

namespace brimlet {
namespace {

using Type = platform::DesktopInput::Type;
using Kind = InputEvent::Kind;

// Hands the recorder's handler to the test, which then plays the listening
// thread.
class FakeMonitor final : public platform::InputMonitor {
 public:
  explicit FakeMonitor(bool available) : available_(available) {}
  bool start(Handler handler) override {
    if (!available_) return false;
    handler_ = std::move(handler);
    return true;
  }
  void stop() override { handler_ = nullptr; }

  void send(platform::DesktopInput input) const { handler_(input); }
  // The display server's connection broke.
  void lose() const { reportLost(); }
  bool listening() const { return static_cast<bool>(handler_); }

 private:
  bool available_;
  Handler handler_;
};

struct Recorder {
  FakeMonitor* monitor = nullptr;
  std::unique_ptr<InputEventRecorder> recorder;

  explicit Recorder(bool available = true) {
    auto fake = std::make_unique<FakeMonitor>(available);
    monitor = fake.get();
    recorder = std::make_unique<InputEventRecorder>(std::move(fake));
  }
};

platform::DesktopInput input(Type type, double x = 0, double y = 0) {
  platform::DesktopInput made;
  made.type = type;
  made.x = x;
  made.y = y;
  return made;
}

TEST(InputEventRecorder, WithoutDesktopInputTheStartFailsWithItsMessage) {
  Recorder fixture(false);
  try {
    fixture.recorder->start();
    FAIL() << "start succeeded";
  } catch (const RecordingError& error) {
    EXPECT_EQ(error.which(), RecordingError::Case::inputUnavailable);
    EXPECT_EQ(describe(std::current_exception()),
              "Could not listen to mouse and keyboard events. Check Input Monitoring in "
              "system settings.");
  }
  EXPECT_FALSE(fixture.monitor->listening());
}

// A take with a sink keeps none of its events in memory: each goes to the
// sink as it comes, with its recording time.
TEST(InputEventRecorder, ATakesEventsGoToItsSinkAndNoneStaysInMemory) {
  Recorder fixture;
  std::vector<InputEvent> sunk;
  fixture.recorder->start([&sunk](const InputEvent& event) { sunk.push_back(event); });
  fixture.monitor->send(input(Type::buttonDown, 1, 2));
  InputEvent cursor;
  cursor.kind = Kind::cursor;
  cursor.t = 5;
  fixture.recorder->append(cursor);
  EXPECT_EQ(fixture.recorder->eventCount(), 2u);
  ASSERT_EQ(sunk.size(), 2u);
  EXPECT_EQ(sunk[0].kind, Kind::mouseDown);
  EXPECT_EQ(sunk[1], cursor);
  EXPECT_TRUE(fixture.recorder->stop().empty());
  // After the stop the sink is let go.
  fixture.recorder->append(cursor);
  EXPECT_EQ(sunk.size(), 2u);
}

// A monitor whose connection broke tells it; the recorder keeps when, on
// the take's clock, for the stop's message.
TEST(InputEventRecorder, ALostConnectionIsKeptWithItsRecordingTime) {
  Recorder fixture;
  auto clock = std::make_shared<PauseClock>();
  fixture.recorder->setPauseClock(clock);
  fixture.recorder->start([](const InputEvent&) {});
  EXPECT_FALSE(fixture.recorder->lostAt());
  const double now = platform::hostTimeSeconds();
  clock->pause(now - 3);
  clock->resume(now - 1);
  fixture.monitor->lose();
  ASSERT_TRUE(fixture.recorder->lostAt());
  EXPECT_NEAR(*fixture.recorder->lostAt(), now - 2, 0.5);
  fixture.recorder->stop();
  fixture.recorder->start();
  EXPECT_FALSE(fixture.recorder->lostAt());
}

TEST(InputEventRecorder, TurnsDesktopInputIntoEventsOfTheTable) {
  Recorder fixture;
  fixture.recorder->start();
  platform::DesktopInput down = input(Type::buttonDown, 100, 200);
  down.button = 1;
  platform::DesktopInput up = down;
  up.type = Type::buttonUp;
  platform::DesktopInput scroll = input(Type::scroll, 5, 6);
  scroll.scrollY = 10;
  platform::DesktopInput key = input(Type::keyDown, 7, 8);
  key.keyCode = 15;
  key.flags = 0xE0000;
  platform::DesktopInput repeat = key;
  repeat.autorepeat = true;
  platform::DesktopInput keyUp = key;
  keyUp.type = Type::keyUp;
  platform::DesktopInput shift = input(Type::flagsChanged, 7, 8);
  shift.keyCode = 56;
  shift.flags = 0x20000;
  for (const auto& sent : {down, up, scroll, key, repeat, repeat, keyUp, shift}) {
    fixture.monitor->send(sent);
  }
  const std::vector<InputEvent> events = fixture.recorder->stop();
  ASSERT_EQ(events.size(), 6u);

  EXPECT_EQ(events[0].kind, Kind::mouseDown);
  EXPECT_EQ(events[0].button, 1);
  EXPECT_EQ(events[0].clickCount, 1);
  EXPECT_EQ(events[0].x, 100);
  EXPECT_EQ(events[0].y, 200);
  EXPECT_EQ(events[0].keyCode, std::nullopt);
  EXPECT_EQ(events[1].kind, Kind::mouseUp);
  EXPECT_EQ(events[1].clickCount, 1);
  EXPECT_EQ(events[2].kind, Kind::scroll);
  EXPECT_EQ(events[2].scrollX, 0);
  EXPECT_EQ(events[2].scrollY, 10);
  EXPECT_EQ(events[2].button, std::nullopt);
  // The repeats of a held key are not recorded.
  EXPECT_EQ(events[3].kind, Kind::keyDown);
  EXPECT_EQ(events[3].keyCode, 15);
  EXPECT_EQ(events[3].flags, 0xE0000u);
  EXPECT_EQ(events[4].kind, Kind::keyUp);
  EXPECT_EQ(events[5].kind, Kind::flags);
  EXPECT_EQ(events[5].keyCode, 56);
  EXPECT_EQ(events[5].flags, 0x20000u);
  for (const InputEvent& event : events) EXPECT_GT(event.t, 0);
}

TEST(InputEventRecorder, CountsAQuickSecondPressAsADoubleClick) {
  Recorder fixture;
  fixture.recorder->start();
  for (int i = 0; i < 2; ++i) {
    fixture.monitor->send(input(Type::buttonDown, 100, 200));
    fixture.monitor->send(input(Type::buttonUp, 100, 200));
  }
  const std::vector<InputEvent> events = fixture.recorder->stop();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].clickCount, 2);
  EXPECT_EQ(events[3].clickCount, 2);
}

TEST(InputEventRecorder, MapsAppendedTimesThroughThePauseClock) {
  Recorder fixture;
  auto clock = std::make_shared<PauseClock>();
  clock->pause(10);
  clock->resume(12);
  fixture.recorder->setPauseClock(clock);
  fixture.recorder->start();
  for (const double t : {9.0, 11.0, 13.0, 13.0}) {
    InputEvent event;
    event.t = t;
    event.kind = t == 9 ? Kind::cursor : Kind::window;
    fixture.recorder->append(event);
  }
  EXPECT_EQ(fixture.recorder->eventCount(), 3u);
  const std::vector<InputEvent> events = fixture.recorder->stop();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].t, 9);
  // One second after a two-second pause: two seconds earlier.
  EXPECT_EQ(events[1].t, 11);
  EXPECT_EQ(events[2].t, 11);
  EXPECT_TRUE(fixture.recorder->stop().empty());
}

TEST(InputEventRecorder, SortsByTimeKeepingTheArrivalOrderOfEqualTimes) {
  Recorder fixture;
  fixture.recorder->start();
  const std::vector<std::pair<double, Kind>> sent = {
      {3, Kind::window}, {1, Kind::cursor}, {3, Kind::cursor}, {2, Kind::window}};
  for (const auto& [t, kind] : sent) {
    InputEvent event;
    event.t = t;
    event.kind = kind;
    fixture.recorder->append(event);
  }
  const std::vector<InputEvent> events = fixture.recorder->stop();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Kind::cursor);
  EXPECT_EQ(events[1].t, 2);
  EXPECT_EQ(events[2].kind, Kind::window);
  EXPECT_EQ(events[3].kind, Kind::cursor);
}

TEST(InputEventRecorder, KeepsTheLastPositionOfAMovementAndDragsWithTheirButton) {
  Recorder fixture;
  fixture.recorder->start();
  // Sent back to back: far closer together than 1/240 s.
  for (int x = 0; x < 50; ++x) fixture.monitor->send(input(Type::move, x, 0));
  platform::DesktopInput drag = input(Type::drag, 60, 0);
  drag.button = 0;
  fixture.monitor->send(drag);
  const std::vector<InputEvent> events = fixture.recorder->stop();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().x, 0);
  EXPECT_EQ(events.back().kind, Kind::drag);
  EXPECT_EQ(events.back().x, 60);
  EXPECT_EQ(events.back().button, 0);
}

TEST(MoveThrottle, PassesOneMovePer240thOfASecondAndTheNewestBeforeOtherEvents) {
  MoveThrottle throttle;
  auto move = [](double t, double x) {
    InputEvent event;
    event.t = t;
    event.x = x;
    return event;
  };
  struct Step {
    double t;
    bool passes;
  };
  // 1/240 s is about 0.00417 s.
  const std::vector<Step> steps = {
      {0.000, true}, {0.001, false}, {0.003, false}, {0.0042, true}, {0.0050, false}};
  for (const Step& step : steps) {
    const std::optional<InputEvent> passed = throttle.pass(move(step.t, step.t * 1000));
    EXPECT_EQ(passed.has_value(), step.passes) << step.t;
  }
  const std::optional<InputEvent> pending = throttle.flush();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->t, 0.005);
  EXPECT_FALSE(throttle.flush());
  // The flushed move counts as kept.
  EXPECT_FALSE(throttle.pass(move(0.006, 6)));
}

TEST(ClickCounter, CountsPressesSoonAndNearOfOneButton) {
  struct Press {
    int button;
    double t;
    double x;
    int expected;
  };
  ClickCounter counter(0.5, 4);
  const std::vector<Press> presses = {
      {0, 0.0, 10, 1}, {0, 0.3, 12, 2}, {0, 0.6, 14, 3},  // a triple click
      {0, 1.2, 14, 1},                                    // too late
      {0, 1.3, 30, 1},                                    // too far
      {1, 1.4, 30, 1},                                    // another button
      {0, 1.5, 30, 1},
  };
  for (const Press& press : presses) {
    EXPECT_EQ(counter.press(press.button, press.t, press.x, 0), press.expected) << press.t;
  }
  EXPECT_EQ(counter.release(0), 1);
  EXPECT_EQ(counter.release(5), 1);
}

}  // namespace
}  // namespace brimlet
