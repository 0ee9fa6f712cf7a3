#include "render/camera_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/recording_checks.h"
#include "render/render_settings.h"
#include "render_test_support.h"

namespace brimlet {
namespace {

using testing_support::event;
using testing_support::expectNear;
using testing_support::meta;
using Kind = InputEvent::Kind;

ZoomSegment block(double start, double end, Point focus, bool follows = true,
                  std::optional<double> amount = std::nullopt) {
  ZoomSegment out;
  out.id = QUuid::createUuid();
  out.start = start;
  out.end = end;
  out.focus = focus;
  out.followsCursor = follows;
  out.amount = amount;
  return out;
}

struct Take {
  EventTimeline timeline;
  FrameLayout layout;

  explicit Take(std::vector<InputEvent> events, OutputFormat format = OutputFormat::wide,
                std::int64_t width = 1920, std::int64_t height = 1080)
      : timeline(
            meta(width, height, {0, 0, static_cast<double>(width), static_cast<double>(height)}),
            std::move(events)),
        layout(RenderSettings::forFormat(format, true),
               QSizeF(static_cast<double>(width), static_cast<double>(height))) {}

  CameraPath path(const std::vector<ZoomSegment>& blocks, double duration = 10,
                  double defaultZoom = 2, int frameRate = 60) const {
    return CameraPath(timeline, blocks, frameRate, layout, {}, duration, defaultZoom);
  }
};

// A cursor that sweeps to the four corners and back, one sample every 1/60 s.
std::vector<InputEvent> wanderingCursor(double seconds) {
  std::vector<InputEvent> events;
  for (int i = 0; i * (1.0 / 60) < seconds; ++i) {
    const double t = i / 60.0;
    events.push_back(
        event(t, Kind::move, 960 + 950 * std::sin(t * 1.3), 540 + 530 * std::cos(t * 0.7)));
  }
  return events;
}

TEST(CameraPath, FrameCounts) {
  const Take take({});
  EXPECT_EQ(take.path({}, 10).samples.size(), 600u);
  EXPECT_EQ(take.path({}, 10.001).samples.size(), 601u);
  EXPECT_EQ(take.path({}, 10, 2, 30).samples.size(), 300u);
  const CameraPath empty = take.path({}, 0);
  ASSERT_EQ(empty.samples.size(), 1u);
  // No events: the cursor is the centre, so nothing moves.
  EXPECT_EQ(empty.samples[0], (CameraSample{{960, 540}, 1, {960, 540}, 0}));
}

TEST(CameraPath, UnzoomedSameAspectNeverMoves) {
  const Take take(wanderingCursor(10));
  const CameraPath path = take.path({});
  for (const CameraSample& sample : path.samples) {
    ASSERT_EQ(sample.scale, 1);
    ASSERT_EQ(sample.center, QPointF(960, 540));
  }
}

// Two samples at the ends of what a double holds: interpolating between them at t = 0 gives no
// number. The camera still stays on the source.
TEST(CameraPath, PointerThatIsNoNumberLeavesTheCameraOnTheSource) {
  const Take take({event(-1, Kind::move, 1e308, 1e308), event(1, Kind::move, -1e308, -1e308)});
  ASSERT_TRUE(std::isnan(take.timeline.cursorPoint(0).x()));
  for (const CameraPath& path : {take.path({}), take.path({block(0.5, 2, {100, 100}, true)})}) {
    for (const CameraSample& sample : path.samples) {
      ASSERT_TRUE(std::isfinite(sample.center.x()) && std::isfinite(sample.center.y()));
    }
  }
  EXPECT_EQ(take.path({}).samples.front().center, QPointF(960, 540));
}

TEST(CameraPath, ZoomAmounts) {
  struct Case {
    const char* name;
    std::optional<double> amount;
    double scale;
  };
  const Case cases[] = {{"too large", 5.0, 3},
                        {"too small", 1.0, 1.25},
                        {"in range", 2.5, 2.5},
                        {"default", {}, 1.8}};
  const Take take({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CameraPath path = take.path({block(0, 10, {960, 540}, true, c.amount)}, 10, 1.8);
    EXPECT_NEAR(path.sample(5).scale, c.scale, 1e-6);
  }
}

TEST(CameraPath, TheFirstBlockInListOrderWins) {
  const Take take({});
  // Overlapping and out of order, as a hand-made edit may hold them.
  const CameraPath path =
      take.path({block(8, 12, {960, 540}, true, 2.5), block(2, 6, {960, 540}, true, 3),
                 block(0, 20, {960, 540}, true, 1.25)},
                20);
  EXPECT_NEAR(path.sample(1.9).scale, 1.25, 1e-3);
  EXPECT_NEAR(path.sample(5.9).scale, 3, 1e-3);
  EXPECT_NEAR(path.sample(7.9).scale, 1.25, 1e-3);
  EXPECT_NEAR(path.sample(11.9).scale, 2.5, 1e-3);
  EXPECT_NEAR(path.sample(15.9).scale, 1.25, 1e-3);
}

TEST(CameraPath, ZoomSpringSettlesWithoutOvershoot) {
  const Take take({});
  const CameraPath path = take.path({block(1, 5, {960, 540})});
  double previous = 1;
  for (int frame = 60; frame < 300; ++frame) {
    const double scale = path.samples[frame].scale;
    EXPECT_GE(scale, previous - 1e-12);
    EXPECT_LE(scale, 2 + 1e-12);
    previous = scale;
  }
  // The time constant is 1/7 s: after 1 s it is there.
  EXPECT_NEAR(path.sample(2).scale, 2, 1e-2);
  // And after the block it returns to 1.
  EXPECT_NEAR(path.sample(7).scale, 1, 1e-2);
}

TEST(CameraPath, FixedBlocksSettleOnTheirFocusInsideTheSource) {
  const Take take(wanderingCursor(10));
  // Zoom 2 shows 960 x 540: the centre stays 480 and 270 from the edges.
  const CameraPath path =
      take.path({block(0, 5, {100, 100}, false), block(5, 10, {1400, 700}, false)});
  expectNear(path.sample(4.9).center, {480, 270}, 0.5);
  // The second block starts where the first ends: its focus takes over.
  expectNear(path.sample(9.9).center, {1400, 700}, 0.5);
  EXPECT_GT(path.sample(5.1).center.x(), 480);
}

TEST(CameraPath, DeadZone) {
  // Zoom 2 on a 1920 x 1080 source: half view 480 x 270, dead zone 288 x 162.
  std::vector<InputEvent> inside = {event(0, Kind::move, 1160, 640)};
  const CameraPath still = Take(inside).path({block(0, 10, {960, 540})});
  expectNear(still.sample(8).center, {960, 540}, 1e-6);

  std::vector<InputEvent> edge = {event(0, Kind::move, 1360, 740)};
  const CameraPath dragged = Take(edge).path({block(0, 10, {960, 540})});
  // The cursor stays 60% of the half view from the centre.
  expectNear(dragged.sample(8).center, {1360 - 288, 740 - 162}, 1e-3);
  expectNear(dragged.sample(8).cursor, {1360, 740}, 1e-6);
}

TEST(CameraPath, WideSourceInATallFramePansWithinTheMargin) {
  // A 2880 x 1800 screen in 9:16 shows about 1099 x 1800 and may go 76.9
  // pixels beyond each side.
  const Take right({event(0, Kind::move, 2880, 900)}, OutputFormat::tall, 2880, 1800);
  const double half = right.layout.visibleSize.width() / 2;
  const CameraPath path = right.path({});
  EXPECT_NEAR(path.sample(9).center.x(), 2880 - half + right.layout.margin, 1e-3);
  EXPECT_NEAR(path.sample(9).center.y(), 900, 1e-9);
  const Take left({event(0, Kind::move, 0, 900)}, OutputFormat::tall, 2880, 1800);
  EXPECT_NEAR(left.path({}).sample(9).center.x(), half - left.layout.margin, 1e-3);
}

TEST(CameraPath, PressAnimation) {
  const Take take(
      {event(1.0, Kind::mouseDown, 960, 540, 0), event(2.0, Kind::mouseUp, 960, 540, 0)});
  const CameraPath path = take.path({}, 4);
  EXPECT_EQ(path.samples[59].press, 0);
  EXPECT_NEAR(path.samples[60].press, 0.19, 0.01);
  // Frame 65 has seen 0.1 s of the press.
  EXPECT_NEAR(path.samples[65].press, 0.91, 0.01);
  EXPECT_NEAR(path.samples[120].press, 1 - 0.19, 0.01);
  EXPECT_NEAR(path.samples[125].press, 1 - 0.91, 0.01);
}

TEST(CameraPath, SamplingRoundsToTheNearestFrame) {
  const Take take({event(0, Kind::mouseDown, 960, 540, 0)});
  const CameraPath path = take.path({}, 1);
  EXPECT_EQ(path.sample(-5), path.samples.front());
  EXPECT_EQ(path.sample(99), path.samples.back());
  EXPECT_EQ(path.sample(2.5 / 60), path.samples[3]);
  EXPECT_EQ(path.sample(2.4 / 60), path.samples[2]);
  EXPECT_EQ(path.sample(std::nan("")), path.samples.front());
}

TEST(CameraPath, RefusesDurationsAndRatesThatCannotBeRendered) {
  const Take take({});
  EXPECT_THROW(take.path({}, -1), InvalidRecordingError);
  EXPECT_THROW(take.path({}, std::nan("")), InvalidRecordingError);
  EXPECT_THROW(take.path({}, 1e12), InvalidRecordingError);
  EXPECT_THROW(take.path({}, 10, 2, 0), InvalidRecordingError);
  EXPECT_THROW(take.path({}, 10, 2, 241), InvalidRecordingError);
}

}  // namespace
}  // namespace brimlet
