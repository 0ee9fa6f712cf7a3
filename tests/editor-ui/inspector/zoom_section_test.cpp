// The Zoom section (the selected zoom's picker and switch, the amount and motion blur sliders,
// the zoom lane's buttons) and its focus picker (the box, the drag, the still of the zoom).

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/focus_picker.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/inspector_section.h"
#include "editor-ui/inspector/zoom_section.h"
#include "inspector_test_support.h"
#include "support/stall_watchdog.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

using compositor_testing::mouse;
using compositor_testing::moveTo;
using editor_testing::zoom;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The amount slider's resolution: 1.75 over its thousand positions.
constexpr double kStep = 0.002;

// One movement of the knob to each value in turn, then letting go.
void drag(FrameSlider* row, std::initializer_list<double> values) {
  row->slider()->setSliderDown(true);
  for (double value : values) row->slider()->setSliderPosition(row->positionFor(value));
  row->slider()->setSliderDown(false);
}

// Finishes every still being made and delivers what they bring to the main thread.
void finishStills() {
  workPool(WorkPoolName::waiting).waitForDone();
  QCoreApplication::processEvents();
}

// Clicks at 4 s and 12 s give the take automatic zooms.
class ZoomSectionTest : public InspectorTest {
 protected:
  ZoomSectionTest()
      : InspectorTest(20, {moveTo(0, 50, 50), mouse(4, InputEvent::Kind::mouseDown, 100, 100),
                           mouse(4.1, InputEvent::Kind::mouseUp, 100, 100),
                           mouse(12, InputEvent::Kind::mouseDown, 300, 200),
                           mouse(12.1, InputEvent::Kind::mouseUp, 300, 200)}) {}

  ~ZoomSectionTest() override { finishStills(); }

  // Stores `zooms` as the edit's own and selects the first.
  ZoomSegment select(std::vector<ZoomSegment> zooms) {
    setEdit([&](RecordingEdit& e) { e.zooms = zooms; });
    model->setSelectedZoomID(zooms.front().id);
    return zooms.front();
  }
};

TEST_F(ZoomSectionTest, WithoutASelectionOnlyTheNoteAndTheSharedRowsShow) {
  loaded();
  ZoomSection section(*model, shortcuts);
  EXPECT_FALSE(section.note()->isHidden());
  EXPECT_EQ(section.note()->text(), "Select a zoom in the timeline to choose where it looks.");
  EXPECT_TRUE(section.focusPicker()->isHidden());
  EXPECT_FALSE(section.followSwitch()->isVisibleTo(&section));
  EXPECT_EQ(section.amountHint(), "How far every zoom without its own amount goes in");
  EXPECT_EQ(section.motionBlurHint(),
            "Blurs zooms, camera pans and fast cursor moves like a real "
            "camera. All the way left turns it off.");
  EXPECT_TRUE(section.useForAll()->isHidden());
  EXPECT_TRUE(section.reset()->isHidden());
  EXPECT_FALSE(section.automatic()->isHidden());
  EXPECT_FALSE(section.automatic()->button()->isEnabled());
  EXPECT_EQ(section.automatic()->hintText(), "Back to the Automatic Zooms");
  EXPECT_EQ(section.motionBlur()->valueText(), "Off");
}

TEST_F(ZoomSectionTest, TheAmountShowsTheFormatsScaleUntilOneIsStored) {
  makeModel();
  ZoomSection section(*model, shortcuts);
  const std::vector<std::pair<std::function<void(RecordingEdit&)>, QString>> cases = {
      {[](RecordingEdit&) {}, "2.0×"},
      {[](RecordingEdit& e) { e.format = OutputFormat::tall; }, "1.5×"},
      {[](RecordingEdit& e) { e.zoomAmount = 2.4; }, "2.4×"},
      {[](RecordingEdit& e) { e.zoomAmount = 9; }, "3.0×"},
  };
  for (const auto& [change, text] : cases) {
    setEdit([&](RecordingEdit& e) {
      e = RecordingEdit{};
      change(e);
    });
    EXPECT_EQ(section.amount()->valueText(), text);
  }
}

TEST_F(ZoomSectionTest, WithoutASelectionTheAmountChangesOnlyTheSharedAmount) {
  loaded();
  ASSERT_FALSE(model->automaticZooms().empty());
  ZoomSection section(*model, shortcuts);
  drag(section.amount(), {1.8, 2.6});
  RecordingEdit stored = *editOnDisk();
  ASSERT_TRUE(stored.zoomAmount.has_value());
  EXPECT_NEAR(*stored.zoomAmount, 2.6, kStep);
  EXPECT_FALSE(stored.zooms.has_value()) << "the automatic zooms stay automatic";
  EXPECT_EQ(undoStack.count(), 1);

  // Zooms with an own amount keep it.
  ZoomSegment own = zoom(1, 3);
  own.amount = 1.5;
  setEdit([&](RecordingEdit& e) { e.zooms = std::vector<ZoomSegment>{own, zoom(5, 7)}; });
  drag(section.amount(), {2.2});
  stored = *editOnDisk();
  EXPECT_NEAR(*stored.zoomAmount, 2.2, kStep);
  EXPECT_EQ(stored.zooms->at(0).amount, std::optional(1.5));
  EXPECT_FALSE(stored.zooms->at(1).amount.has_value());
  undoStack.undo();
  EXPECT_NEAR(*model->edit().zoomAmount, 2.6, kStep);
}

TEST_F(ZoomSectionTest, ASelectedAutomaticZoomGetsItsOwnAmountAndMakesTheZoomsTheUsers) {
  loaded();
  const std::vector<ZoomSegment> automatic = model->automaticZooms();
  ASSERT_GE(automatic.size(), 2u);
  ZoomSection section(*model, shortcuts);
  model->setSelectedZoomID(automatic[1].id);
  EXPECT_EQ(section.amountHint(), "How far this zoom goes in");
  EXPECT_FALSE(section.reset()->button()->isEnabled());
  EXPECT_EQ(section.reset()->hintText(), "Reset to the Shared Amount");
  drag(section.amount(), {2.9, 2.7});

  const RecordingEdit stored = *editOnDisk();
  EXPECT_FALSE(stored.zoomAmount.has_value());
  ASSERT_TRUE(stored.zooms.has_value());
  ASSERT_EQ(stored.zooms->size(), automatic.size());
  for (std::size_t i = 0; i < automatic.size(); ++i) {
    ZoomSegment expected = automatic[i];
    if (i == 1) expected.amount = stored.zooms->at(1).amount;
    EXPECT_EQ(stored.zooms->at(i), expected) << i;
  }
  EXPECT_NEAR(stored.zooms->at(1).amount.value_or(0), 2.7, kStep);
  EXPECT_EQ(section.amount()->valueText(), "2.7×");
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_TRUE(section.automatic()->button()->isEnabled());

  section.reset()->button()->click();
  EXPECT_FALSE(editOnDisk()->zooms->at(1).amount.has_value());
  EXPECT_EQ(section.amount()->valueText(), "2.0×");
  EXPECT_FALSE(section.reset()->button()->isEnabled());
  EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(ZoomSectionTest, AnOwnAmountBeyondTheRangeIsShownHeldAndUsedForAllAsHeld) {
  makeModel();
  ZoomSegment first = zoom(1, 3);
  first.amount = 3.4;
  ZoomSegment second = zoom(5, 7);
  second.amount = 1.5;
  ZoomSection section(*model, shortcuts);
  select({first, second});
  EXPECT_EQ(section.amount()->valueText(), "3.0×");
  EXPECT_TRUE(section.reset()->button()->isEnabled());
  section.useForAll()->button()->click();
  const RecordingEdit stored = *editOnDisk();
  EXPECT_EQ(stored.zoomAmount, std::optional(3.0));
  for (const ZoomSegment& zoom : *stored.zooms) EXPECT_FALSE(zoom.amount.has_value());
  EXPECT_EQ(undoStack.count(), 1);
}

TEST_F(ZoomSectionTest, MotionBlurIsStoredInStepsOfFiveHundredthsAndOffBelowOneHundredth) {
  makeModel();
  ZoomSection section(*model, shortcuts);
  struct Case {
    double dragged;
    std::optional<double> stored;
    QString shown;
  };
  const std::vector<Case> cases = {
      {0.43, 0.45, "45%"},          {0.025, 0.05, "5%"}, {0.02, 0.0, "Off"},
      {0.005, std::nullopt, "Off"}, {1, 1.0, "100%"},    {0, std::nullopt, "Off"},
  };
  for (const Case& c : cases) {
    drag(section.motionBlur(), {0.7, c.dragged});
    EXPECT_EQ(editOnDisk()->motionBlur, c.stored) << c.dragged;
    EXPECT_EQ(section.motionBlur()->valueText(), c.shown) << c.dragged;
  }
  EXPECT_EQ(ZoomSection::storedMotionBlur(kNaN), std::nullopt);

  const std::vector<std::pair<double, QString>> stored = {
      {1.7, "100%"}, {-0.5, "Off"}, {kNaN, "Off"}};
  for (const auto& [value, shown] : stored) {
    setEdit([&](RecordingEdit& e) { e.motionBlur = value; });
    EXPECT_EQ(section.motionBlur()->valueText(), shown) << value;
  }
}

TEST_F(ZoomSectionTest, TheFollowSwitchCommitsAndRetitlesItsSecondLine) {
  makeModel();
  ZoomSection section(*model, shortcuts);
  select({zoom(1, 3), zoom(5, 7)});
  EXPECT_TRUE(section.note()->isHidden());
  EXPECT_FALSE(section.focusPicker()->isHidden());
  EXPECT_EQ(section.followSwitch()->text(), "Follow cursor");
  EXPECT_TRUE(section.followSwitch()->isChecked());
  EXPECT_EQ(section.followCaption()->text(), "Starts at the box, then moves with the cursor.");

  QTest::mouseClick(section.followSwitch(), Qt::LeftButton);
  EXPECT_FALSE(editOnDisk()->zooms->at(0).followsCursor);
  EXPECT_TRUE(editOnDisk()->zooms->at(1).followsCursor);
  EXPECT_FALSE(section.followSwitch()->isChecked());
  EXPECT_EQ(section.followCaption()->text(), "Stays on the box.");
  EXPECT_EQ(undoStack.count(), 1);

  model->setSelectedZoomID(std::nullopt);
  EXPECT_FALSE(section.note()->isHidden());
  EXPECT_TRUE(section.focusPicker()->isHidden());
  EXPECT_FALSE(section.focusPicker()->zoom().has_value());
}

TEST_F(ZoomSectionTest, TheLaneButtonsFollowThePlayheadAndTheAutomaticZoomsComeBack) {
  loaded();
  const std::vector<ZoomSegment> automatic = model->automaticZooms();
  ASSERT_FALSE(automatic.empty());
  ZoomSection section(*model, shortcuts);
  seekTo(automatic[0].start + 0.3);
  EXPECT_FALSE(section.blockActions()->add()->button()->isEnabled());
  EXPECT_FALSE(section.blockActions()->split()->button()->isEnabled());
  EXPECT_EQ(section.blockActions()->split()->hintText(),
            "Split Zoom at Playhead (S)\nMove the playhead inside a block, at least 0.5 s from "
            "its edges.");

  setEdit([](RecordingEdit& e) {
    e.zoomAmount = 2.5;
    e.motionBlur = 0.3;
  });
  model->setSelectedZoomID(automatic[0].id);
  section.focusPicker()->resize(200, 145);
  QTest::mouseClick(section.focusPicker(), Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(editOnDisk()->zooms.has_value());
  ASSERT_TRUE(section.automatic()->button()->isEnabled());
  section.automatic()->button()->click();
  const RecordingEdit stored = *editOnDisk();
  EXPECT_FALSE(stored.zooms.has_value());
  EXPECT_EQ(stored.zoomAmount, std::optional(2.5));
  EXPECT_EQ(stored.motionBlur, std::optional(0.3));
  EXPECT_FALSE(section.automatic()->button()->isEnabled());
  EXPECT_EQ(model->selectedZoom()->focus, automatic[0].focus) << "the plan's focus again";
}

TEST(FocusGeometryTest, TheBoxStaysInsideTheSourceAndTheFocusInsideThePicture) {
  const QSizeF source(400, 290);
  const QSizeF visible(200, 145);
  struct Case {
    Point focus;
    QPointF origin;
  };
  const std::vector<Case> boxes = {
      {{200, 145}, {100, 72.5}},  // centred
      {{10, 5}, {0, 0}},          // near the top left corner: flush with it
      {{395, 288}, {200, 145}},   // near the bottom right corner
      {{-50, 600}, {0, 145}},     // outside
      {{kNaN, kNaN}, {0, 0}},
  };
  for (const Case& c : boxes) {
    const QRectF box = FocusPicker::focusRect(c.focus, visible, source);
    EXPECT_EQ(box.topLeft(), c.origin) << c.focus.x << ", " << c.focus.y;
    EXPECT_EQ(box.size(), visible);
  }

  struct Press {
    QPointF location;
    Point focus;
  };
  const std::vector<Press> presses = {
      {{50, 40}, {100, 80}},
      {{500, 300}, {400, 290}},
      {{-3, -1}, {0, 0}},
      {{kNaN, 20}, {0, 40}},
  };
  for (const Press& p : presses) {
    EXPECT_EQ(FocusPicker::focusAt(p.location, 0.5, source), p.focus)
        << p.location.x() << ", " << p.location.y();
  }
}

TEST_F(ZoomSectionTest, OneDragOfTheBoxIsALiveChangeAndOneUndoStep) {
  makeModel();
  EXPECT_EQ(FocusPicker(*model).heightForWidth(160), 90) << "16:9 before the take has loaded";
  model->load();
  editor_testing::waitUntil([&] { return !model->isLoading(); });
  ASSERT_EQ(model->sourceSize(), QSizeF(400, 290));
  const ZoomSegment selected = select({zoom(1, 3), zoom(5, 7)});
  FocusPicker picker(*model);
  picker.resize(200, 145);
  picker.setZoom(model->selectedZoom());
  EXPECT_EQ(picker.heightForWidth(200), 145);
  EXPECT_EQ(picker.accessibleName(), "Zoom focus");
  EXPECT_EQ(picker.hintText(), "Drag to choose where this zoom looks");

  QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(100, 70));
  EXPECT_EQ(model->edit().zooms->at(0).focus, (Point{200, 140})) << "a press alone moves it";
  EXPECT_EQ(undoStack.count(), 0);
  QTest::mouseMove(&picker, QPoint(150, 100));
  picker.setZoom(model->selectedZoom());
  EXPECT_EQ(model->edit().zooms->at(0).focus, (Point{300, 200}));
  EXPECT_EQ(editOnDisk()->zooms->at(0).focus, selected.focus) << "nothing is saved while dragging";
  // Past the bottom right corner: the focus at the source's corner, the box flush with it.
  QTest::mouseMove(&picker, QPoint(260, 190));
  picker.setZoom(model->selectedZoom());
  EXPECT_EQ(model->edit().zooms->at(0).focus, (Point{400, 290}));
  EXPECT_EQ(picker.boxRect(), QRectF(100, 72.5, 100, 72.5));
  QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(260, 190));

  EXPECT_EQ(editOnDisk()->zooms->at(0).focus, (Point{400, 290}));
  EXPECT_EQ(editOnDisk()->zooms->at(1).focus, selected.focus);
  EXPECT_EQ(undoStack.count(), 1);
  undoStack.undo();
  EXPECT_EQ(model->edit().zooms->at(0).focus, selected.focus);

  // A larger amount shows less of the source: the box shrinks.
  setEdit([](RecordingEdit& e) { e.zoomAmount = 2.5; });
  picker.setZoom(model->selectedZoom());
  EXPECT_EQ(picker.boxRect().size(), QSizeF(80, 58));
}

TEST_F(ZoomSectionTest, ALateStillNeverLandsOnAnotherZoom) {
  makeModel();
  const ZoomSegment first = zoom(1, 3);
  const ZoomSegment second = zoom(5, 7);
  // Each still waits until its time is let through and is coloured by it.
  std::mutex mutex;
  std::condition_variable changed;
  std::set<double> letThrough;
  std::vector<double> asked;
  auto maker = [&](const std::filesystem::path&, double time,
                   std::stop_token) -> std::optional<QImage> {
    std::unique_lock lock(mutex);
    asked.push_back(time);
    changed.wait(lock, [&] { return letThrough.count(time) > 0; });
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(static_cast<int>(time * 30), 255, 255));
    return image;
  };
  const auto let = [&](double time) {
    {
      const std::lock_guard lock(mutex);
      letThrough.insert(time);
    }
    changed.notify_all();
  };
  const auto colourOf = [](double time) { return QColor::fromHsv(int(time * 30), 255, 255).rgb(); };

  FocusPicker picker(*model, nullptr, maker);
  picker.setZoom(first);
  let(2);
  ASSERT_TRUE(editor_testing::waitUntil([&] { return picker.imageZoomID() == first.id; }));
  EXPECT_EQ(picker.image()->pixel(0, 0), colourOf(2));

  // The first still stays while the next one is made; a moved block loads nothing new.
  ZoomSegment moved = first;
  moved.end = 9;
  picker.setZoom(moved);
  picker.setZoom(second);
  picker.setZoom(first);
  picker.setZoom(second);
  EXPECT_EQ(picker.imageZoomID(), first.id);
  let(6);
  ASSERT_TRUE(editor_testing::waitUntil([&] { return picker.imageZoomID() == second.id; }));
  // The still of the first zoom asked for in between arrives late and is dropped.
  ASSERT_TRUE(editor_testing::waitUntil([&] {
    const std::lock_guard lock(mutex);
    return asked.size() == 4;
  }));
  finishStills();
  EXPECT_EQ(picker.imageZoomID(), second.id);
  EXPECT_EQ(picker.image()->pixel(0, 0), colourOf(6));
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<double>{2, 2, 6, 6}));

  picker.setZoom(std::nullopt);
  EXPECT_FALSE(picker.image().has_value());
}

TEST_F(ZoomSectionTest, WithoutTheMovieThePlaceholderShowsAndStillDrags) {
  loaded();
  const ZoomSegment selected = select({zoom(1, 3)});
  ZoomSection section(*model, shortcuts);
  FocusPicker* picker = section.focusPicker();
  QSignalSpy arrived(picker, &FocusPicker::imageChanged);
  ASSERT_TRUE(editor_testing::waitUntil([&] { return arrived.count() == 1; }));
  EXPECT_FALSE(picker->image().has_value());
  picker->resize(200, 145);
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(editOnDisk()->zooms->at(0).focus, (Point{20, 20}));
  EXPECT_NE(selected.focus, (Point{20, 20}));
  EXPECT_EQ(undoStack.count(), 1);
}

TEST(FocusStillTest, TheStillIsThePictureAtTheTimeFittedIntoTheLimit) {
  // The test makes its movie and then, on its own thread, the still the
  // picker makes on a worker.
  const testing::StallWatchdogPause pause;
  testing::TempDir dir;
  const std::filesystem::path movie = dir.path() / "recording.mov";
  fixtures::writeFixtureVideo(movie, {960, 540, 10, 50});
  const std::optional<QImage> still = FocusPicker::makeStill(movie, 2.55, {});
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(still->size(), QSize(480, 270));
  EXPECT_EQ(fixtures::readFrameNumber(*still), std::optional(25));

  EXPECT_FALSE(FocusPicker::makeStill(dir.path() / "missing.mov", 1, {}).has_value());
  testing::writeFile(dir.path() / "broken.mov", "not a movie");
  EXPECT_FALSE(FocusPicker::makeStill(dir.path() / "broken.mov", 1, {}).has_value());
}

}  // namespace
}  // namespace brimlet::inspector_testing
