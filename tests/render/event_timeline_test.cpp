#include "render/event_timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/recording_checks.h"
#include "render_test_support.h"

namespace brimlet {
namespace {

using testing_support::event;
using testing_support::expectNear;
using testing_support::meta;
using Kind = InputEvent::Kind;

TEST(EventTimeline, LastIndexBisectsToTheLastTimeAtOrBefore) {
  const std::vector<double> three = {1, 2, 3};
  const std::vector<double> one = {5};
  EXPECT_EQ(EventTimeline::lastIndex({}, 3), 0u);
  EXPECT_EQ(EventTimeline::lastIndex(one, 9), 0u);
  const std::pair<double, std::size_t> cases[] = {{0.5, 0}, {1, 0}, {1.5, 0}, {2, 1},
                                                  {2.9, 1}, {3, 2}, {9, 2}};
  for (const auto& [t, index] : cases) EXPECT_EQ(EventTimeline::lastIndex(three, t), index) << t;
}

TEST(EventTimeline, EmptyTakeAnswersTheVideoCentre) {
  const EventTimeline timeline(meta(), {});
  for (double t : {-1.0, 0.0, 12.5}) expectNear(timeline.cursorPoint(t), {960, 540});
  EXPECT_TRUE(timeline.clicks().empty());
  EXPECT_TRUE(timeline.presses.empty());
  EXPECT_TRUE(timeline.cursorChanges.empty());
  EXPECT_TRUE(timeline.areas.empty());
}

TEST(EventTimeline, PositionHoldsThenMovesAcrossLongGaps) {
  struct Case {
    const char* name;
    double t0, t1;
    double query;
    double expectedX;  // x moves from 0 to 100
  };
  const Case cases[] = {
      {"short gap is linear", 1.0, 1.05, 1.025, 50},
      {"a gap of exactly 0.1 s is linear", 0.0, 0.1, 0.05, 50},
      {"long gap holds the first point", 1.0, 1.5, 1.45, 0},
      {"long gap holds until 1/60 s before", 1.0, 1.5, 1.5 - 1.0 / 60, 0},
      {"then travels in the last 1/60 s", 1.0, 1.5, 1.5 - 1.0 / 120, 50},
      {"and arrives at the second time", 1.0, 1.5, 1.5, 100},
      {"before the first sample", 1.0, 1.5, -3, 0},
      {"after the last sample", 1.0, 1.5, 60, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EventTimeline timeline(
        meta(), {event(c.t0, Kind::move, 0, 20), event(c.t1, Kind::move, 100, 20)});
    expectNear(timeline.position(c.query), {c.expectedX, 20});
  }
  const EventTimeline single(meta(), {event(2, Kind::move, 30, 40)});
  for (double t : {0.0, 2.0, 99.0}) expectNear(single.position(t), {30, 40});
}

TEST(EventTimeline, DisplayTakeConvertsThroughTheCaptureRect) {
  // A Retina display at (100, 50): 1440 x 900 points in a 2880 x 1800 video.
  const RecordingMeta display = meta(2880, 1800, {100, 50, 1440, 900}, 2);
  const EventTimeline timeline(
      display, {event(0, Kind::move, 100, 50), event(1, Kind::mouseDown, 820, 500, 0),
                event(2, Kind::keyDown, 200, 60)});
  expectNear(timeline.cursorPoint(0), {0, 0});
  expectNear(timeline.cursorPoint(1), {1440, 900});
  ASSERT_EQ(timeline.events.size(), 3u);
  EXPECT_EQ(timeline.events[1].x, 1440);
  EXPECT_EQ(timeline.events[1].y, 900);
  EXPECT_EQ(timeline.events[2].x, 200);
  // Positions stay in screen points.
  EXPECT_EQ(timeline.positions[1].p, QPointF(820, 500));
  EXPECT_EQ(timeline.pixelsPerPoint, 2);
  EXPECT_EQ(timeline.sourceSize, QSizeF(2880, 1800));
}

TEST(EventTimeline, WindowTakeFollowsTheWindow) {
  RecordingMeta window = meta(1000, 500, {0, 0, 500, 250}, 2);
  window.source.kind = RecordingMeta::Source::Kind::window;
  InputEvent first = event(1.0, Kind::window, 100, 100);
  first.width = 500;
  first.height = 250;
  InputEvent second = event(1.5, Kind::window, 300, 100);
  second.width = 1000;
  second.height = 500;
  InputEvent empty = event(0.5, Kind::window, 900, 900);
  empty.width = 0;
  empty.height = 250;
  const EventTimeline timeline(
      window, {empty, first, second, event(0.2, Kind::move, 50, 50),
               event(1.2, Kind::move, 150, 150), event(2.0, Kind::move, 300, 100)});
  ASSERT_EQ(timeline.areas.size(), 2u);  // the zero-width window event is left out
  // Before the first usable window event the capture rectangle applies.
  EXPECT_EQ(timeline.area(0.7), std::nullopt);
  expectNear(timeline.cursorPoint(0.2), {100, 100});
  // Holds the first rectangle, then moves in the last 1/60 s.
  EXPECT_EQ(timeline.area(1.4), QRectF(100, 100, 500, 250));
  const QRectF halfway = *timeline.area(1.5 - 1.0 / 120);
  EXPECT_NEAR(halfway.x(), 200, 1e-6);
  EXPECT_NEAR(halfway.width(), 750, 1e-6);
  EXPECT_EQ(timeline.area(7), QRectF(300, 100, 1000, 500));
  expectNear(timeline.cursorPoint(1.2), {100, 100});
  expectNear(timeline.cursorPoint(2.0), {0, 0});
  // The stored window events keep their screen points.
  EXPECT_EQ(timeline.events[1].x, 900);
  // Events are converted with the area at their own time.
  EXPECT_EQ(timeline.events[3].x, 100);
}

TEST(EventTimeline, DisplayTakesIgnoreWindowEvents) {
  InputEvent moved = event(0, Kind::window, 10, 10);
  moved.width = 100;
  moved.height = 100;
  const EventTimeline timeline(meta(), {moved, event(1, Kind::move, 10, 10)});
  EXPECT_TRUE(timeline.areas.empty());
  expectNear(timeline.cursorPoint(1), {10, 10});
}

TEST(EventTimeline, PressesOfTheLeftButton) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<EventTimeline::Press> presses;
  };
  const Case cases[] = {
      {"down, down, up keeps the second start",
       {event(1, Kind::mouseDown, 0, 0, 0), event(2, Kind::mouseDown, 0, 0, 0),
        event(3, Kind::mouseUp, 0, 0, 0)},
       {{2, 3}}},
      {"an up without a down", {event(1, Kind::mouseUp, 0, 0, 0)}, {}},
      {"a down that never ends", {event(4, Kind::mouseDown, 0, 0, 0)}, {{4, inf}}},
      {"right button and missing button are ignored",
       {event(1, Kind::mouseDown, 0, 0, 1), event(2, Kind::mouseUp, 0, 0, 1),
        event(3, Kind::mouseDown, 0, 0), event(4, Kind::mouseUp, 0, 0)},
       {}},
      {"two clicks",
       {event(1, Kind::mouseDown, 0, 0, 0), event(1.1, Kind::mouseUp, 0, 0, 0),
        event(2, Kind::mouseDown, 0, 0, 0), event(2.2, Kind::mouseUp, 0, 0, 0)},
       {{1, 1.1}, {2, 2.2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EventTimeline(meta(), c.events).presses, c.presses);
  }
}

TEST(EventTimeline, ClicksListEveryButtonWithAPosition) {
  InputEvent noPosition = event(3, Kind::mouseDown, 0, 0, 0);
  noPosition.x.reset();
  const EventTimeline timeline(
      meta(), {event(1, Kind::mouseDown, 10, 20, 1), event(2, Kind::mouseDown, 30, 40, 0),
               noPosition, event(4, Kind::mouseUp, 50, 50, 0)});
  const std::vector<EventTimeline::Click> expected = {{1, {10, 20}}, {2, {30, 40}}};
  EXPECT_EQ(timeline.clicks(), expected);
  // Presses need no position: the later mouse-down restarts the press.
  EXPECT_EQ(timeline.presses, (std::vector<EventTimeline::Press>{{3, 4}}));
}

TEST(EventTimeline, SortsStablyAndCollectsCursorChanges) {
  InputEvent cursorA = event(1, Kind::cursor, 0, 0);
  cursorA.cursorID = 7;
  InputEvent cursorB = event(1, Kind::cursor, 0, 0);
  cursorB.cursorID = 3;
  InputEvent cursorNoId = event(0.5, Kind::cursor, 0, 0);
  const EventTimeline timeline(meta(), {event(2, Kind::move, 1, 1), cursorA, cursorB, cursorNoId});
  const std::vector<EventTimeline::CursorChange> expected = {{1, 7}, {1, 3}};
  EXPECT_EQ(timeline.cursorChanges, expected);
  EXPECT_EQ(timeline.cursorTimes, (std::vector<double>{1, 1}));
  EXPECT_EQ(timeline.positionTimes, (std::vector<double>{0.5, 1, 1, 2}));
  EXPECT_EQ(timeline.events.front().t, 0.5);
}

TEST(EventTimeline, RefusesMetaThatCannotBeRendered) {
  struct Case {
    const char* name;
    void (*damage)(RecordingMeta&);
    const char* message;
  };
  const Case cases[] = {
      {"zero width", [](RecordingMeta& m) { m.videoWidth = 0; },
       "meta.json: videoWidth must be positive, not 0"},
      {"negative height", [](RecordingMeta& m) { m.videoHeight = -4; },
       "meta.json: videoHeight must be positive, not -4"},
      {"huge width", [](RecordingMeta& m) { m.videoWidth = std::int64_t{1} << 40; },
       "meta.json: videoWidth must be at most 65536, not 1099511627776"},
      {"empty capture rectangle", [](RecordingMeta& m) { m.captureRect.width = 0; },
       "meta.json: captureRect.width must be positive, not 0"},
      {"zero point scale", [](RecordingMeta& m) { m.pointPixelScale = 0; },
       "meta.json: pointPixelScale must be positive, not 0"},
      {"negative duration", [](RecordingMeta& m) { m.duration = -1; },
       "meta.json: duration must be a length of time, not -1"},
      {"huge duration", [](RecordingMeta& m) { m.duration = 1e300; },
       "meta.json: duration must be at most 86400 seconds, not 1e+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingMeta damaged = meta();
    c.damage(damaged);
    try {
      EventTimeline timeline(damaged, {event(0, Kind::move, 1, 1)});
      ADD_FAILURE() << "accepted";
    } catch (const InvalidRecordingError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace brimlet
