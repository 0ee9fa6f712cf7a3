// The timeline widget under the pointer: block moves and edge drags, clicks, scrubbing, lane
// headers and the trim handles, each drag one undo step.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "editor-ui/timeline/editor_timeline.h"
#include "editor-ui/timeline/timeline_blocks.h"
#include "editor_test_support.h"
#include "ui/hover_hint.h"
#include "ui/shortcut_store.h"

namespace brimlet {
namespace {

using editor_testing::speedSpan;

// 100 pixels a second on the 15 s take.
constexpr double kPixelsPerSecond = 100;

double xAt(double t) { return TimelineLayout::lanesX() + t * kPixelsPerSecond; }

void send(QWidget& widget, QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
  QMouseEvent event(type, point, widget.mapToGlobal(point), Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// A press at `from`, moves in steps to `to` (and back to `from` when asked), a release.
void drag(QWidget& widget, QPointF from, QPointF to, bool andBack = false) {
  send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
  constexpr int steps = 6;
  for (int i = 1; i <= steps; ++i) {
    send(widget, QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::LeftButton);
  }
  QPointF end = to;
  if (andBack) {
    for (int i = steps - 1; i >= 0; --i) {
      send(widget, QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::LeftButton);
    }
    end = from;
  }
  send(widget, QEvent::MouseButtonRelease, end, Qt::NoButton);
}

class TimelineDragTest : public editor_testing::EditorModelTest {
 protected:
  TimelineDragTest() : EditorModelTest(15) {}

  // The take with speed blocks 0-2, 5-8 and 10-12 s and a timeline 1500 pixels wide.
  EditorTimeline& timeline(RecordingEdit edit = {}) {
    if (!edit.speedSpans) {
      edit.speedSpans =
          std::vector<SpeedSpan>{speedSpan(0, 2, 2), speedSpan(5, 8, 2), speedSpan(10, 12, 0)};
    }
    recording.writeEdit(edit);
    loaded();
    widget = std::make_unique<EditorTimeline>(*model);
    widget->resize(int(TimelineLayout::lanesX() + 15 * kPixelsPerSecond), widget->height());
    return *widget;
  }

  double speedY() const { return widget->currentLayout().laneRow(PreviewLane::speed())->y + 13; }
  double stripY() const { return widget->currentLayout().stripRow().y + 20; }

  std::vector<std::pair<double, double>> speedRanges() const {
    std::vector<std::pair<double, double>> ranges;
    for (const SpeedSpan& span : *model->edit().speedSpans)
      ranges.emplace_back(span.start, span.end);
    return ranges;
  }

  ~TimelineDragTest() override { widget.reset(); }

  std::unique_ptr<EditorTimeline> widget;
};

TEST_F(TimelineDragTest, BlockDragsMoveOrResizeWithinTheirNeighboursAsOneStepEach) {
  EditorTimeline& view = timeline();
  const auto before = speedRanges();
  const struct {
    double pressAt, by;
    std::vector<std::pair<double, double>> after;
  } cases[] = {
      // The middle block's body by +3 s stops at its neighbour: 7-10.
      {xAt(6.5), 3 * kPixelsPerSecond, {{0, 2}, {7, 10}, {10, 12}}},
      // Its start handle by +2.8 s keeps half a second: 7.5-8.
      {xAt(5) + 1, 2.8 * kPixelsPerSecond, {{0, 2}, {7.5, 8}, {10, 12}}},
      // The last block's end handle far to the right stops at the end: 10-15.
      {xAt(12) - 1, 4000, {{0, 2}, {5, 8}, {10, 15}}},
  };
  for (const auto& c : cases) {
    const int steps = undoStack.index();
    drag(view, {c.pressAt, speedY()}, {c.pressAt + c.by, speedY()});
    const auto after = speedRanges();
    ASSERT_EQ(after.size(), c.after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_NEAR(after[i].first, c.after[i].first, 1e-9) << c.pressAt << " block " << i;
      EXPECT_NEAR(after[i].second, c.after[i].second, 1e-9) << c.pressAt << " block " << i;
    }
    EXPECT_EQ(undoStack.index(), steps + 1);
    EXPECT_FALSE(model->isInteracting());
    EXPECT_EQ(*editOnDisk()->speedSpans, *model->edit().speedSpans);
    model->undo();
    EXPECT_EQ(speedRanges(), before);
  }
}

TEST_F(TimelineDragTest, AClickSelectsAndSeeksAndADragBackMakesNoStep) {
  EditorTimeline& view = timeline();
  const RecordingEdit edit = model->edit();
  drag(view, {xAt(6.25), speedY()}, {xAt(6.25) + 1, speedY()});
  EXPECT_EQ(model->selectedSpeedSpanID(), (*edit.speedSpans)[1].id);
  EXPECT_EQ(model->selectedLane(), PreviewLane::speed());
  EXPECT_NEAR(model->currentTime(), 6.26, 1e-9);
  EXPECT_EQ(model->edit(), edit);
  EXPECT_EQ(undoStack.count(), 0);

  drag(view, {xAt(6), speedY()}, {xAt(6) + 150, speedY()}, true);
  EXPECT_EQ(model->edit(), edit);
  EXPECT_EQ(undoStack.count(), 0);
  EXPECT_FALSE(model->isInteracting());
}

TEST_F(TimelineDragTest, ADragWhoseReleaseNeverCameEndsWhereThePointerLastWas) {
  EditorTimeline& view = timeline();
  // The release went to a dialog that opened meanwhile; the pointer comes back without the
  // button.
  send(view, QEvent::MouseButtonPress, {xAt(6), speedY()}, Qt::LeftButton);
  send(view, QEvent::MouseMove, {xAt(7), speedY()}, Qt::LeftButton);
  send(view, QEvent::MouseMove, {xAt(9), speedY()}, Qt::NoButton);
  send(view, QEvent::MouseMove, {xAt(9.5), speedY()}, Qt::NoButton);
  EXPECT_EQ(speedRanges(), (std::vector<std::pair<double, double>>{{0, 2}, {6, 9}, {10, 12}}));
  EXPECT_FALSE(model->isInteracting());
  EXPECT_EQ(undoStack.count(), 1);
}

TEST_F(TimelineDragTest, ScrubbingSeeksWithinTheTakeAndDeselectsBlocks) {
  EditorTimeline& view = timeline();
  model->setSelectedSpeedSpanID((*model->edit().speedSpans)[0].id);
  const double rulerY = 9;
  send(view, QEvent::MouseButtonPress, {xAt(3), rulerY}, Qt::LeftButton);
  EXPECT_NEAR(model->currentTime(), 3, 1e-9);
  EXPECT_EQ(model->selectedSpeedSpanID(), std::nullopt);
  EXPECT_EQ(model->selectedLane(), PreviewLane::speed());
  send(view, QEvent::MouseMove, {xAt(40), rulerY}, Qt::LeftButton);
  EXPECT_EQ(model->currentTime(), 15);
  send(view, QEvent::MouseMove, {-300, rulerY}, Qt::LeftButton);
  EXPECT_EQ(model->currentTime(), 0);
  send(view, QEvent::MouseButtonRelease, {-300, rulerY}, Qt::NoButton);

  // The strip keeps the lane too; a free lane part selects its lane.
  drag(view, {xAt(7), stripY()}, {xAt(7.5), stripY()});
  EXPECT_NEAR(model->currentTime(), 7.5, 1e-9);
  EXPECT_EQ(model->selectedLane(), PreviewLane::speed());
  const double zoomY = view.currentLayout().laneRow(PreviewLane::zooms())->y + 13;
  drag(view, {xAt(9), zoomY}, {xAt(9.5), zoomY});
  EXPECT_EQ(model->selectedLane(), PreviewLane::zooms());
  EXPECT_NEAR(model->currentTime(), 9.5, 1e-9);
  EXPECT_EQ(undoStack.count(), 0);
}

TEST_F(TimelineDragTest, HeadersSelectTheirLaneAndKeepTheSelectedBlock) {
  EditorTimeline& view = timeline();
  const QUuid block = (*model->edit().speedSpans)[1].id;
  model->setSelectedSpeedSpanID(block);
  const double zoomY = view.currentLayout().laneRow(PreviewLane::zooms())->y + 13;
  drag(view, {40, zoomY}, {40, zoomY});
  EXPECT_EQ(model->selectedLane(), PreviewLane::zooms());
  EXPECT_EQ(model->selectedSpeedSpanID(), block);
  drag(view, {40, stripY()}, {40, stripY()});
  EXPECT_EQ(model->selectedLane(), PreviewLane::zooms());
}

TEST_F(TimelineDragTest, TrimHandlesDraggedToTheEndsRemoveTheTrim) {
  RecordingEdit edit;
  edit.trimStart = 3;
  edit.trimEnd = 12;
  EditorTimeline& view = timeline(edit);
  drag(view, {xAt(3) + 5, stripY()}, {-200, stripY()});
  EXPECT_EQ(model->edit().trimStart, std::nullopt);
  EXPECT_EQ(model->currentTime(), 0);
  EXPECT_EQ(undoStack.count(), 1);
  drag(view, {xAt(12) - 5, stripY()}, {xAt(12) + 4000, stripY()});
  EXPECT_EQ(model->edit().trimEnd, std::nullopt);
  EXPECT_EQ(model->currentTime(), 15);
  EXPECT_EQ(undoStack.count(), 2);
  // Past the other handle: half a second from it, while the player shows the pointer's frame.
  drag(view, {xAt(0) + 5, stripY()}, {xAt(15) - 1, stripY()});
  EXPECT_NEAR(*model->edit().trimStart, 14.5, 1e-9);
  EXPECT_NEAR(model->currentTime(), 14.99, 1e-9);
  model->undo();
  EXPECT_EQ(model->edit().trimStart, std::nullopt);
}

TEST_F(TimelineDragTest, TrimAdjustmentsAreStepsOfATenth) {
  timeline();
  using Handle = TimelineInteraction::TrimHandle;
  TimelineInteraction::adjustTrimHandle(*model, Handle::start, false);
  TimelineInteraction::adjustTrimHandle(*model, Handle::end, true);
  EXPECT_EQ(model->edit().trimStart, std::nullopt);
  EXPECT_EQ(model->edit().trimEnd, std::nullopt);
  EXPECT_EQ(undoStack.count(), 0);
  TimelineInteraction::adjustTrimHandle(*model, Handle::start, true);
  EXPECT_EQ(model->edit().trimStart, 0.1);
  EXPECT_EQ(undoStack.count(), 1);
  TimelineInteraction::adjustTrimHandle(*model, Handle::end, false);
  EXPECT_NEAR(*model->edit().trimEnd, 14.9, 1e-9);
  EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(TimelineDragTest, BlockLabelsShowTheirAmountsOnlyWhereThereIsRoom) {
  RecordingEdit edit;
  ZoomSegment narrow = editor_testing::zoom(0, 0.7);  // 70 pixels
  ZoomSegment wide = editor_testing::zoom(1, 1.71);   // 71 pixels
  wide.amount = 2;
  edit.zooms = std::vector<ZoomSegment>{narrow, wide};
  AudioSpan quiet = makeSpan<AudioSpan>(0, 0.5);  // 50 pixels
  quiet.volume = 0.125;
  AudioSpan loud = makeSpan<AudioSpan>(1, 1.51);
  loud.volume = 1.5;
  edit.setAudioSpansForKind(std::vector<AudioSpan>{quiet, loud}, AudioTrack::Kind::microphone);
  timeline(edit);
  const TimelineLayout layout = TimelineLayout::make(false, false, {AudioTrack::Kind::microphone},
                                                     TimelineLayout::lanesX() + 1500, 15);
  const auto blocks = timelineBlocks(*model, layout);
  ASSERT_EQ(blocks.size(), 7U);
  EXPECT_EQ(blocks[0].amountText, std::nullopt);
  EXPECT_EQ(blocks[1].amountText, QStringLiteral("2.0×"));
  EXPECT_EQ(blocks[5].name, "Microphone");
  EXPECT_EQ(blocks[5].volumeText, std::nullopt);
  EXPECT_EQ(blocks[6].volumeText, "150%");
  EXPECT_EQ(blocks[5].valueText(), "0:00.0 to 0:00.5");
  EXPECT_EQ(blocks[4].name, "Cut");
  EXPECT_EQ(blocks[3].name, "Speed 2x");
}

TEST_F(TimelineDragTest, TheLaneHintNamesTheCurrentShortcuts) {
  platform::JsonFileDefaults shortcutDefaults(recording.dir.path() / "shortcuts.json");
  ShortcutStore store(shortcutDefaults);
  EXPECT_EQ(EditorTimeline::laneHint(store),
            "Select the lane: A adds, S splits, Backspace removes.\nSplit needs the playhead "
            "inside a block, at least 0.5 s from its edges.");
  KeyCombo combo{KeyCombo::Key::character("b"), {KeyCombo::Modifiers::command}};
  ASSERT_EQ(store.set(combo, EditableShortcut::addBlock), std::nullopt);
  EXPECT_TRUE(EditorTimeline::laneHint(store).startsWith("Select the lane: Ctrl+B adds, "));

  EditorTimeline& view = timeline();
  const double speedRowY = speedY();
  EXPECT_TRUE(view.hintAt({40, speedRowY}).startsWith("Select the lane: "));
  EXPECT_TRUE(view.hintAt({xAt(3), speedRowY}).startsWith("Cut or speed up parts"));
  EXPECT_TRUE(view.hintAt({xAt(3), 9}).isEmpty());
  EXPECT_TRUE(view.hintAt({40, stripY()}).isEmpty());

  // A press hides the hint that resting on the lane called up, so that it covers nothing while
  // a block moves; it is called up again once the pointer moves freely after the release.
  HoverHint* hint = view.findChild<HoverHint*>();
  ASSERT_NE(hint, nullptr);
  send(view, QEvent::MouseMove, {xAt(6), speedRowY}, Qt::NoButton);
  EXPECT_TRUE(hint->isPending());
  send(view, QEvent::MouseButtonPress, {xAt(6), speedRowY}, Qt::LeftButton);
  send(view, QEvent::MouseMove, {xAt(6.5), speedRowY}, Qt::LeftButton);
  EXPECT_FALSE(hint->isPending());
  send(view, QEvent::MouseButtonRelease, {xAt(6.5), speedRowY}, Qt::NoButton);
  EXPECT_TRUE(hint->isPending());
}

TEST_F(TimelineDragTest, HeightFollowsTheTake) {
  const EditorTimeline& view = timeline();
  EXPECT_EQ(view.height(), 122);
  EXPECT_EQ(EditorTimeline::timelineHeight(*model), 122);
}

}  // namespace
}  // namespace brimlet
