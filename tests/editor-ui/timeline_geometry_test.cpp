// Where the timeline puts its rows, blocks, marks and trim handles, and what a point hits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>

#include "editor-ui/timeline/timeline_blocks.h"
#include "editor-ui/timeline/timeline_hit.h"
#include "editor-ui/timeline/timeline_layout.h"
#include "editor-ui/timeline/timeline_painter.h"
#include "editor-ui/timeline/timeline_trim.h"
#include "editor-ui/timeline/waveform.h"
#include "support/text_fit.h"

namespace brimlet {
namespace {

using Kind = TimelineHit::Kind;

TEST(TimelineLayout, HeightFollowsTheLanesTheTakeHas) {
  const TimelineLayout bare = TimelineLayout::make(false, false, {}, 904, 10);
  EXPECT_EQ(bare.height, 122);
  EXPECT_EQ(bare.rows.size(), 4U);
  EXPECT_EQ(bare.scale.width, 800);

  const TimelineLayout full = TimelineLayout::make(
      true, true, {AudioTrack::Kind::system, AudioTrack::Kind::microphone}, 904, 10);
  EXPECT_EQ(full.height, 250);
  EXPECT_EQ(TimelineLayout::timelineHeight(true, true, 2), 250);
  const struct {
    PreviewLane lane;
    double y, height;
  } rows[] = {{PreviewLane::zooms(), 66, 26},
              {PreviewLane::speed(), 96, 26},
              {PreviewLane::webcam(), 126, 26},
              {PreviewLane::keys(), 156, 26},
              {PreviewLane::audio(AudioTrack::Kind::system), 186, 30},
              {PreviewLane::audio(AudioTrack::Kind::microphone), 220, 30}};
  for (const auto& row : rows) {
    const TimelineLayout::Row* found = full.laneRow(row.lane);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->y, row.y);
    EXPECT_EQ(found->height, row.height);
  }
  EXPECT_EQ(full.stripRow().y, 22);
  EXPECT_EQ(bare.laneRow(PreviewLane::webcam()), nullptr);
}

TEST(TimelineLayout, HeaderNamesShowWholeAlsoInBoldWhenSelected) {
  for (const int points : testing::desktopPointSizes) {
    SCOPED_TRACE(points);
    const testing::DesktopFontSize font(points);
    const QFontMetricsF bold(TimelinePainter::headerFont(QApplication::font(), true));
    const PreviewLane lanes[] = {PreviewLane::zooms(),
                                 PreviewLane::speed(),
                                 PreviewLane::webcam(),
                                 PreviewLane::keys(),
                                 PreviewLane::audio(AudioTrack::Kind::system),
                                 PreviewLane::audio(AudioTrack::Kind::microphone)};
    for (const PreviewLane& lane : lanes) {
      const QString name = laneHeader(lane).text;
      EXPECT_LE(bold.horizontalAdvance(name), TimelinePainter::headerTextRoom())
          << name.toStdString();
    }
    EXPECT_LT(TimelinePainter::headerTextX + TimelinePainter::headerTextRoom(),
              TimelineLayout::lanesX());
  }
}

TEST(TimelineScale, ScrubTimesStayWithinTheTake) {
  const TimelineScale scale{800, 10};
  EXPECT_EQ(scale.clampedTime(400), 5);
  EXPECT_EQ(scale.clampedTime(1200), 10);
  EXPECT_EQ(scale.clampedTime(-50), 0);
  // A take of length 0 or a lane of no width: every scrub seeks to 0.
  EXPECT_EQ((TimelineScale{800, 0}).clampedTime(500), 0);
  EXPECT_EQ((TimelineScale{0, 10}).clampedTime(5), 0);
  EXPECT_EQ((TimelineScale{800, 0}).x(3), 0);
}

TEST(TimelineBlocks, AreAtLeastFourWideAndHandlesAThirdOfUpToEight) {
  const TimelineScale scale{800, 10};
  EXPECT_EQ(blockRect(2, 4, scale, 62, 26), QRectF(160, 62, 160, 26));
  // Shorter than 4 / W × D: 4 wide from its start.
  EXPECT_EQ(blockRect(5, 5.01, scale, 0, 26), QRectF(400, 0, 4, 26));
  EXPECT_DOUBLE_EQ(blockHandleWidth(0, 0.15, scale), 4);  // 12 pixels
  EXPECT_DOUBLE_EQ(blockHandleWidth(0, 0.3, scale), 8);   // 24 pixels
  EXPECT_DOUBLE_EQ(blockHandleWidth(0, 5, scale), 8);

  // A take of length 0: every block 4 wide at x 0, no handles, key marks at -0.5.
  const TimelineScale empty{800, 0};
  EXPECT_EQ(blockRect(1, 3, empty, 0, 26), QRectF(0, 0, 4, 26));
  EXPECT_EQ(blockHandleWidth(1, 3, empty), 0);
  const auto marks = keyPressMarks({0, 2}, empty, 152, 26);
  ASSERT_EQ(marks.size(), 2U);
  for (const QRectF& mark : marks) {
    EXPECT_EQ(mark.x(), -0.5);
    EXPECT_EQ(mark.width(), 1);
  }
  const auto timed = keyPressMarks({2.5}, scale, 152, 26);
  EXPECT_DOUBLE_EQ(timed[0].x(), 199.5);
  EXPECT_DOUBLE_EQ(timed[0].y(), 152 + 0.62 * 26);
  EXPECT_DOUBLE_EQ(timed[0].height(), 0.28 * 26);
}

TEST(TimelineBlocks, NamesAndLabelTexts) {
  SpeedSpan span;
  const struct {
    double speed;
    const char* name;
    int factor;
  } speeds[] = {{0, "Cut", 1},
                {-1, "Cut", 1},
                {2.5, "Speed 2x", 2},
                {20, "Speed 16x", 16},
                {1, "Speed 1x", 1}};
  for (const auto& c : speeds) {
    span.speed = c.speed;
    EXPECT_EQ(speedBlockName(span), QString::fromUtf8(c.name));
    if (c.speed > 0) {
      EXPECT_EQ(speedFactor(c.speed), c.factor);
    }
  }
  EXPECT_EQ(zoomAmountText(2.0, 1.5), QStringLiteral("2.0×"));
  EXPECT_EQ(zoomAmountText(5.0, 1.5), QStringLiteral("3.0×"));
  EXPECT_EQ(zoomAmountText(std::nullopt, 1.75), QStringLiteral("1.8×"));
  EXPECT_EQ(volumeText(0.125), "13%");
  EXPECT_EQ(volumeText(1.5), "150%");
}

TEST(TrimGeometry, ShadesFrameAndHandlesFollowTheTrim) {
  RecordingEdit edit;
  edit.trimStart = 2;
  edit.trimEnd = 8;
  const TrimGeometry trim = TrimGeometry::make(edit, {800, 10}, 22, 40);
  EXPECT_EQ(trim.leftShade, QRectF(0, 22, 160, 40));
  EXPECT_EQ(trim.rightShade, QRectF(640, 22, 160, 40));
  EXPECT_EQ(trim.frame, QRectF(160, 22, 480, 40));
  EXPECT_EQ(trim.startHandle, QRectF(160, 22, 10, 40));
  EXPECT_EQ(trim.endHandle, QRectF(630, 22, 10, 40));

  const TrimGeometry empty = TrimGeometry::make(RecordingEdit{}, {800, 0}, 22, 40);
  EXPECT_EQ(empty.leftShade.width(), 0);
  EXPECT_EQ(empty.frame.width(), 0);
  EXPECT_EQ(empty.rightShade, QRectF(0, 22, 800, 40));
  EXPECT_EQ(empty.startHandle.x(), 0);
  EXPECT_EQ(empty.endHandle.x(), -10);
}

TEST(TrimGeometry, HandleChangesKeepHalfASecondAndDropTheEnds) {
  const struct {
    bool start;
    double t;
    std::optional<double> trimStart, trimEnd;
  } cases[] = {
      {true, -3, std::nullopt, 8},  // fully left: removed, not 0
      {true, 4, 4, 8},
      {true, 9, 7.5, 8},             // past the end handle: 0.5 s before it
      {false, 12, 2, std::nullopt},  // fully right: removed
      {false, 1, 2, 2.5},            // past the start handle
      {false, 6, 2, 6},
  };
  for (const auto& c : cases) {
    RecordingEdit edit;
    edit.trimStart = 2;
    edit.trimEnd = 8;
    if (c.start) {
      applyTrimStart(edit, c.t, 10);
    } else {
      applyTrimEnd(edit, c.t, 10);
    }
    EXPECT_EQ(edit.trimStart, c.trimStart) << c.start << " " << c.t;
    EXPECT_EQ(edit.trimEnd, c.trimEnd) << c.start << " " << c.t;
  }
  // Shorter than 0.5 s: neither handle can trim.
  RecordingEdit tiny;
  applyTrimStart(tiny, 0.3, 0.4);
  applyTrimEnd(tiny, 0.1, 0.4);
  EXPECT_EQ(tiny.trimStart, std::nullopt);
  EXPECT_EQ(tiny.trimEnd, std::nullopt);
}

TEST(TimelineHit, TopmostThingUnderThePointWins) {
  const TimelineLayout layout = TimelineLayout::make(false, false, {}, 904, 10);
  TimelineBlock block;
  block.lane = PreviewLane::speed();
  block.rect = blockRect(2, 4, layout.scale, 96, 26);
  block.handleWidth = blockHandleWidth(2, 4, layout.scale);
  TimelineBlock thin = block;
  thin.rect = blockRect(6, 6.1, layout.scale, 96, 26);  // 8 pixels, handles 8/3 wide
  thin.handleWidth = blockHandleWidth(6, 6.1, layout.scale);
  RecordingEdit edit;
  edit.trimStart = 2;
  const TimelineScene scene{layout, {block, thin}, TrimGeometry::make(edit, layout.scale, 22, 40)};
  const double x0 = TimelineLayout::lanesX();
  const struct {
    QPointF point;
    Kind kind;
    std::size_t block;
  } cases[] = {
      {{10, 5}, Kind::none, 0},
      {{10, 30}, Kind::pictureHeader, 0},
      {{50, 70}, Kind::header, 0},
      {{x0 + 100, 5}, Kind::ruler, 0},
      {{x0 + 100, 30}, Kind::shade, 0},
      {{x0 + 165, 30}, Kind::trimStart, 0},
      {{x0 + 795, 30}, Kind::trimEnd, 0},
      {{x0 + 400, 30}, Kind::strip, 0},
      {{x0 + 100, 100}, Kind::lane, 0},
      {{x0 + 162, 100}, Kind::blockStart, 0},
      {{x0 + 240, 100}, Kind::blockBody, 0},
      {{x0 + 317, 100}, Kind::blockEnd, 0},
      {{x0 + 484, 100}, Kind::blockBody, 1},
      {{x0 + 487, 100}, Kind::blockEnd, 1},
      {{x0 + 100, 123}, Kind::none, 0},  // between rows
      {{x0 + 810, 100}, Kind::none, 0},  // past the lanes
  };
  for (const auto& c : cases) {
    const TimelineHit hit = hitTest(scene, c.point);
    EXPECT_EQ(hit.kind, c.kind) << c.point.x() << ", " << c.point.y();
    if (hit.isBlock()) {
      EXPECT_EQ(hit.block, c.block) << c.point.x();
    }
  }
  EXPECT_EQ(hitTest(scene, {50, 70}).lane, PreviewLane::zooms());
}

TEST(Waveform, BarsAreCentredAndNeverThinnerThanHalfAPixel) {
  const Waveform silence{std::vector<float>(600, 0.0F)};
  const auto bars = silence.bars(QRectF(0, 4, 300, 22));
  ASSERT_EQ(bars.size(), 600U);
  for (const QRectF& bar : bars) {
    EXPECT_EQ(bar.height(), 1);
    EXPECT_EQ(bar.width(), 0.5);
    EXPECT_DOUBLE_EQ(bar.center().y(), 15);
  }
  EXPECT_DOUBLE_EQ(bars[1].x(), 0.5);
  const Waveform loud{{1.0F, 0.5F}};
  const auto two = loud.bars(QRectF(0, 0, 100, 20));
  EXPECT_EQ(two[0], QRectF(0, 0, 35, 20));
  EXPECT_EQ(two[1], QRectF(50, 5, 35, 10));
  EXPECT_TRUE(Waveform{}.path(QRectF(0, 0, 100, 20)).isEmpty());
}

}  // namespace
}  // namespace brimlet
