#include <gtest/gtest.h>

#include <cstdlib>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "editor-ui/editor_controls.h"
#include "editor-ui/editor_footer.h"
#include "editor-ui/export_sheet.h"
#include "editor-ui/inspector/editor_inspector.h"
#include "editor-ui/inspector/inspector_section.h"
#include "editor-ui/player_view.h"
#include "editor-ui/round_symbol_button.h"
#include "editor_window_support.h"
#include "support/keyboard_walk.h"
#include "support/plain_tooltips.h"
#include "support/text_fit.h"
#include "ui/hover_hint.h"
#include "ui/wide_button.h"

namespace brimlet {
namespace {

using editor_ui_testing::EditorWindowTest;
using editor_ui_testing::spin;
using editor_ui_testing::waitUntil;

QString hintOf(QWidget* widget) {
  const auto* hint = widget->findChild<HoverHint*>();
  return hint ? hint->text() : QString();
}

KeyCombo plain(KeyCombo::Key::Kind kind) { return KeyCombo{KeyCombo::Key::named(kind), {}}; }

TEST_F(EditorWindowTest, ShowsTheSpinnerThenTheEditorWithTheTakeFitted) {
  auto window = makeWindow(writeTake());
  EXPECT_EQ(window->windowTitle(), "Demo Take");
  EXPECT_EQ(window->mainArea(), PreviewWindow::MainArea::loading);
  EXPECT_EQ(window->footer()->nameLabel()->text(), "Demo Take");
  showAndLoad(*window);
  EXPECT_EQ(window->mainArea(), PreviewWindow::MainArea::editor);
  EXPECT_TRUE(window->controls()->isVisible());
  EXPECT_TRUE(window->footer()->summaryLabel()->isVisible());
  EXPECT_TRUE(window->footer()->exportButton()->isVisible());

  // The picture sits at 16:9 on black, rendered at its own size in device pixels.
  PlayerView* view = window->playerView();
  ASSERT_TRUE(waitUntil([&] { return !view->frame().isNull(); }));
  const QRect picture = view->pictureRect();
  EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(), 16.0 / 9.0, 0.02);
  const QSize pixels = view->sink()->pixelSize();
  EXPECT_NEAR(pixels.width(), picture.width() * view->devicePixelRatioF(), 1);
  // Frames come in even sizes: an odd picture width is rendered a pixel narrower.
  ASSERT_TRUE(waitUntil([&] { return std::abs(view->frame().width() - pixels.width()) <= 1; }));

  // A tall format reshapes the picture at once.
  RecordingEdit edit = window->model().edit();
  edit.format = OutputFormat::tall;
  window->model().commit(edit);
  EXPECT_NEAR(static_cast<double>(view->pictureRect().width()) / view->pictureRect().height(),
              9.0 / 16.0, 0.02);
  EXPECT_EQ(view->pictureRect().height(), view->height());
}

TEST_F(EditorWindowTest, HelpLineAndHintsNameTheCurrentKeys) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  EditorControls* controls = window->controls();
  EXPECT_EQ(controls->helpLabel()->text(),
            "Space plays · ← → step · click a lane, then A adds, S splits, Backspace removes");
  EXPECT_EQ(hintOf(controls->playButton()), "Play (Space)");
  EXPECT_EQ(hintOf(controls->inspectorButton()), "Hide the inspector (Ctrl+Alt+0)");
  EXPECT_EQ(hintOf(window->footer()->exportButton()), "Export in the chosen format (Ctrl+E)");
  EXPECT_EQ(testing::plainToolTips(*window), std::vector<std::string>{});

  // Another key for adding changes the line and the command at once.
  ASSERT_FALSE(store_.set(KeyCombo{KeyCombo::Key::character("b"), {}}, EditableShortcut::addBlock));
  EXPECT_EQ(controls->helpLabel()->text(),
            "Space plays · ← → step · click a lane, then B adds, S splits, Backspace removes");
  RecordingEdit none = window->model().edit();
  none.zooms = std::vector<ZoomSegment>{};
  window->model().commit(none);
  window->model().setSelectedLane(PreviewLane::zooms());
  window->model().seek(5);
  waitUntil([&] { return !window->model().isSeeking(); });
  QTest::keyClick(window.get(), Qt::Key_A);
  EXPECT_TRUE(window->model().zoomsInEffect().empty());
  QTest::keyClick(window.get(), Qt::Key_B);
  EXPECT_EQ(window->model().zoomsInEffect().size(), 1u);

  // Playing turns the hint into Pause.
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_TRUE(window->model().isPlaying());
  EXPECT_EQ(hintOf(controls->playButton()), "Pause (Space)");
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_FALSE(window->model().isPlaying());
}

TEST_F(EditorWindowTest, AddAndSplitActOnTheSelectedLane) {
  fixtures::FixtureRecording take = editor_ui_testing::tenSecondTake();
  take.webcam = fixtures::FixtureVideo{80, 80, 10, 100};
  auto window = makeWindow(writeTake("Lanes.brimlet", take));
  showAndLoad(*window);
  PreviewModel& model = window->model();
  RecordingEdit none = model.edit();
  none.zooms = std::vector<ZoomSegment>{};
  model.commit(none);

  struct Row {
    PreviewLane lane;
    std::function<std::size_t()> count;
    // Never-edited webcam, key and audio lanes start with one block over the take: only a
    // split adds to them.
    bool adds;
  };
  const Row rows[] = {
      {PreviewLane::zooms(), [&] { return model.zoomsInEffect().size(); }, true},
      {PreviewLane::speed(),
       [&] { return model.edit().speedSpans.value_or(std::vector<SpeedSpan>{}).size(); }, true},
      {PreviewLane::webcam(), [&] { return model.webcamSpans().size(); }, false},
      {PreviewLane::keys(), [&] { return model.keySpans().size(); }, false},
      {PreviewLane::audio(AudioTrack::Kind::system),
       [&] { return model.audioSpans(AudioTrack::Kind::system).size(); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.lane.kind));
    model.deselectAll();
    model.setSelectedLane(row.lane);
    model.seek(3);
    waitUntil([&] { return !model.isSeeking(); });
    const std::size_t before = row.count();
    QTest::keyClick(window.get(), Qt::Key_A);
    const std::size_t afterAdd = row.count();
    EXPECT_EQ(afterAdd, before + (row.adds ? 1 : 0));
    // A block of at most 2 s now starts at 3 s; split inside it (or inside the whole-take
    // block).
    model.seek(3.8);
    waitUntil([&] { return !model.isSeeking(); });
    QTest::keyClick(window.get(), Qt::Key_S);
    EXPECT_EQ(row.count(), afterAdd + 1);
  }

  // Without a lane nothing happens.
  model.deselectAll();
  model.setSelectedLane(std::nullopt);
  const RecordingEdit unchanged = model.edit();
  QTest::keyClick(window.get(), Qt::Key_A);
  QTest::keyClick(window.get(), Qt::Key_S);
  EXPECT_EQ(model.edit(), unchanged);
}

TEST_F(EditorWindowTest, StepsMoveThePlayheadAndStayInTheTake) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  PreviewModel& model = window->model();
  const auto settle = [&] { waitUntil([&] { return !model.isSeeking(); }); };
  QTest::keyClick(window.get(), Qt::Key_Left);
  settle();
  EXPECT_DOUBLE_EQ(model.currentTime(), 0);
  QTest::keyClick(window.get(), Qt::Key_Right, Qt::ShiftModifier);
  settle();
  EXPECT_NEAR(model.currentTime(), 1.0, 1e-3);
  QTest::keyClick(window.get(), Qt::Key_Right);
  settle();
  EXPECT_NEAR(model.currentTime(), 1.0 + 1.0 / 60, 1e-3);
  defaults_.set("arrowStep", 0.5);
  QTest::keyClick(window.get(), Qt::Key_Left);
  settle();
  EXPECT_NEAR(model.currentTime(), 0.5 + 1.0 / 60, 1e-3);
  EXPECT_EQ(window->controls()->timeLabel()->text(), "0:00.5 / 0:10.0");
  model.seek(model.duration());
  settle();
  QTest::keyClick(window.get(), Qt::Key_Right, Qt::ShiftModifier);
  settle();
  EXPECT_LE(model.currentTime(), model.duration());
}

TEST_F(EditorWindowTest, BackspaceAndDeleteBothDeleteUntilTheKeyIsChanged) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  PreviewModel& model = window->model();
  const auto selectFirstZoom = [&] {
    ASSERT_FALSE(model.zoomsInEffect().empty());
    model.setSelectedZoomID(model.zoomsInEffect().front().id);
  };
  const std::size_t start = model.zoomsInEffect().size();
  ASSERT_GE(start, 3u);
  selectFirstZoom();
  QTest::keyClick(window.get(), Qt::Key_Backspace);
  EXPECT_EQ(model.zoomsInEffect().size(), start - 1);
  selectFirstZoom();
  QTest::keyClick(window.get(), Qt::Key_Delete);
  EXPECT_EQ(model.zoomsInEffect().size(), start - 2);

  // Set to Forward Delete: only that key deletes.
  ASSERT_FALSE(
      store_.set(plain(KeyCombo::Key::Kind::forwardDelete), EditableShortcut::deleteBlock));
  selectFirstZoom();
  QTest::keyClick(window.get(), Qt::Key_Backspace);
  EXPECT_EQ(model.zoomsInEffect().size(), start - 2);
  QTest::keyClick(window.get(), Qt::Key_Delete);
  EXPECT_EQ(model.zoomsInEffect().size(), start - 3);

  // Backspace with Ctrl: plain Backspace and Delete no longer do.
  KeyCombo ctrlBackspace = plain(KeyCombo::Key::Kind::deleteKey);
  ctrlBackspace.modifiers.rawValue = KeyCombo::Modifiers::command;
  ASSERT_FALSE(store_.set(ctrlBackspace, EditableShortcut::deleteBlock));
  RecordingEdit again = model.edit();
  again.zooms = std::vector<ZoomSegment>{model.automaticZooms().front()};
  model.commit(again);
  selectFirstZoom();
  QTest::keyClick(window.get(), Qt::Key_Backspace);
  QTest::keyClick(window.get(), Qt::Key_Delete);
  EXPECT_EQ(model.zoomsInEffect().size(), 1u);
  QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_TRUE(model.zoomsInEffect().empty());
}

TEST_F(EditorWindowTest, KeysTypedIntoATextFieldDoNothingElse) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  PreviewModel& model = window->model();
  auto* field = new QLineEdit(window->inspector());
  field->setGeometry(10, 10, 200, 24);
  field->show();
  field->setFocus();
  ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));

  model.setSelectedLane(PreviewLane::zooms());
  model.setSelectedZoomID(model.zoomsInEffect().front().id);
  const RecordingEdit before = model.edit();
  const double time = model.currentTime();
  QTest::keyClicks(field, "as s");
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Left);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClick(field, Qt::Key_Escape);
  spin(50);
  EXPECT_EQ(field->text(), "as");
  EXPECT_EQ(model.edit(), before);
  EXPECT_FALSE(model.isPlaying());
  EXPECT_EQ(model.currentTime(), time);
  EXPECT_TRUE(model.selectedZoomID().has_value());

  // With modifiers the editor's commands still act: Ctrl+Alt+0 hides the inspector.
  QTest::keyClick(field, Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(window->showsInspector());

  // Away from the field the same keys act again.
  window->controls()->setFocus();
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(model.selectedZoomID().has_value());
}

TEST_F(EditorWindowTest, LoopAndInspectorChoicesAreStoredAndShared) {
  const auto folder = writeTake();
  auto first = makeWindow(folder);
  auto second = makeWindow(folder);
  EXPECT_EQ(first->minimumWidth(), 1020);
  EXPECT_EQ(first->minimumHeight(), 560);
  showAndLoad(*first);
  EXPECT_TRUE(first->inspector()->isVisible());

  EXPECT_FALSE(first->model().isLooping());
  first->controls()->loopButton()->click();
  EXPECT_TRUE(first->model().isLooping());
  EXPECT_EQ(defaults_.typedObject<bool>("editorLoops"), true);
  EXPECT_EQ(hintOf(first->controls()->loopButton()),
            "Loop is on: playback starts again at the end");
  auto third = makeWindow(folder);
  EXPECT_TRUE(third->model().isLooping());

  first->controls()->inspectorButton()->click();
  EXPECT_EQ(defaults_.typedObject<bool>("showsInspector"), false);
  // The column slides out, then goes.
  const int playerWidth = first->playerView()->width();
  ASSERT_TRUE(waitUntil([&] { return !first->inspector()->isVisible(); }));
  EXPECT_GT(first->playerView()->width(), playerWidth);
  EXPECT_EQ(first->minimumWidth(), 720);
  EXPECT_EQ(second->minimumWidth(), 720);
  EXPECT_EQ(hintOf(first->controls()->inspectorButton()), "Show the inspector (Ctrl+Alt+0)");
  second->setShowsInspector(true);
  EXPECT_EQ(first->minimumWidth(), 1020);
  EXPECT_TRUE(first->inspector()->isVisible());
  ASSERT_TRUE(waitUntil([&] { return first->playerView()->width() == playerWidth; }));
}

// Tab reaches every control, the inspector beside the picture first, then
// the controls under it and the footer, each area as it reads, also for the
// controls of sections opened later; Return presses the one that has the
// focus.
TEST_F(EditorWindowTest, TabReadsTheInspectorThenTheControlsAndTheFooter) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  EditorControls* controls = window->controls();
  const auto walkAll = [&] {
    std::vector<QWidget*> walk = testing::tabWalk(*controls->playButton());
    // From the first stop of the window: the walk comes round to it.
    const auto first = std::find_if(walk.begin(), walk.end(), [&](QWidget* widget) {
      return window->inspector()->isAncestorOf(widget);
    });
    std::rotate(walk.begin(), first, walk.end());
    return walk;
  };
  for (const bool opened : {false, true}) {
    if (opened) {
      // Closed sections make their controls as they open.
      for (InspectorSection* section : window->inspector()->sections()) section->setOpen(true);
      window->model().addZoom();
      QCoreApplication::processEvents();
    }
    const std::vector<QWidget*> walk = walkAll();
    const std::string face =
        opened ? "with every section open and a zoom selected" : "as the window opens";
    for (const std::string& missed : testing::unreached(*window, walk)) {
      ADD_FAILURE() << face << ": Tab never reaches " << missed;
    }
    for (QWidget* area :
         std::initializer_list<QWidget*>{window->inspector(), controls, window->footer()}) {
      for (const std::string& step : testing::stepsAgainstReading(*area, walk)) {
        ADD_FAILURE() << face << ": Tab goes against reading in " << area->metaObject()->className()
                      << ": " << step;
      }
    }
    const auto at = [&](QWidget* widget) { return std::find(walk.begin(), walk.end(), widget); };
    EXPECT_LT(at(controls->playButton()), at(controls->loopButton())) << face;
    EXPECT_LT(at(controls->inspectorButton()), at(window->footer()->exportButton())) << face;
  }

  controls->loopButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(controls->loopButton(), Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return window->model().isLooping(); }));
}

TEST_F(EditorWindowTest, ANewerEditCannotPreviewUntilItIsRepairedOnDisk) {
  const auto folder = writeTake("Broken.brimlet");
  writeEdit(folder, R"({"version":2})");
  auto window = makeWindow(folder);
  window->show();
  ASSERT_TRUE(waitUntil([&] { return window->mainArea() == PreviewWindow::MainArea::failed; }));
  EXPECT_EQ(window->failureMessageLabel()->text().toStdString(),
            RecordingEditError::newerVersion(2).what());
  EXPECT_EQ(window->footer()->nameLabel()->text(), "Broken");
  EXPECT_FALSE(window->footer()->summaryLabel()->isVisible());
  EXPECT_FALSE(window->footer()->exportButton()->isVisible());
  // The same broken file is not loaded again and again.
  spin(1200);
  EXPECT_EQ(window->mainArea(), PreviewWindow::MainArea::failed);

  writeEdit(folder, R"({"format":"1:1"})");
  ASSERT_TRUE(waitUntil([&] { return window->mainArea() == PreviewWindow::MainArea::editor; }));
  EXPECT_EQ(window->model().edit().format, OutputFormat::square);
  EXPECT_TRUE(window->footer()->summaryLabel()->isVisible());
}

TEST_F(EditorWindowTest, ClosingWhileLoadingEndsTheLoadAndThePoll) {
  auto window = makeWindow(writeTake());
  window->show();
  ASSERT_TRUE(window->model().isLoading());
  window->close();
  spin(2500);
  EXPECT_EQ(window->model().player(), nullptr);
  EXPECT_EQ(window->mainArea(), PreviewWindow::MainArea::loading);
}

TEST_F(EditorWindowTest, AFailedRebuildShowsItsMessageOverThePlayer) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  factory_->fail = true;
  RecordingEdit edit = window->model().edit();
  edit.speedSpans = std::vector<SpeedSpan>{};
  SpeedSpan fast;
  fast.id = QUuid::createUuid();
  fast.start = 2;
  fast.end = 4;
  fast.speed = 2;
  edit.speedSpans->push_back(fast);
  window->model().commit(edit);
  ASSERT_TRUE(waitUntil([&] { return window->playerView()->message().has_value(); }));
  EXPECT_EQ(*window->playerView()->message(), "The screen video cannot be read.");
  EXPECT_EQ(window->mainArea(), PreviewWindow::MainArea::editor);

  factory_->fail = false;
  edit.speedSpans->front().speed = 3;
  window->model().commit(edit);
  ASSERT_TRUE(waitUntil([&] { return !window->playerView()->message().has_value(); }));
}

TEST_F(EditorWindowTest, FooterSummaryCountsTheZoomsInEffect) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  EXPECT_EQ(window->footer()->summaryLabel()->text(), "0:10.0 · 3 zooms · 16:9");
  RecordingEdit edit = window->model().edit();
  edit.zooms = std::vector<ZoomSegment>{};
  edit.format = OutputFormat::appStoreIPadPortrait;
  window->model().commit(edit);
  EXPECT_EQ(window->footer()->summaryLabel()->text(), "0:10.0 · 0 zooms · App Store iPad Portrait");
}

TEST_F(EditorWindowTest, FooterShowsTheFormatsExportWarning) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  EditorFooter& footer = *window->footer();
  EXPECT_FALSE(footer.warningRow()->isVisible());
  const struct {
    OutputFormat format;
    std::optional<double> trimEnd;
  } cases[] = {
      {OutputFormat::gif, std::nullopt},
      {OutputFormat::appStoreIPadPortrait, std::nullopt},  // 10 s, short of 15
      {OutputFormat::appStoreMac, 20.0},                   // beyond the take: still 10 s
      {OutputFormat::square, std::nullopt},
      {OutputFormat::wide, std::nullopt},
  };
  for (const auto& c : cases) {
    RecordingEdit edit = window->model().edit();
    edit.format = c.format;
    edit.trimEnd = c.trimEnd;
    window->model().commit(edit);
    const std::optional<QString> warning =
        exportWarning(c.format, window->model().outputDuration());
    EXPECT_EQ(footer.warningRow()->isVisible(), warning.has_value()) << rawValue(c.format);
    EXPECT_EQ(footer.warningLabel()->text(), warning.value_or(QString())) << rawValue(c.format);
  }
}

TEST_F(EditorWindowTest, AnOutsideChangeShowsAndUndoTakesItBack) {
  const auto folder = writeTake();
  auto window = makeWindow(folder);
  showAndLoad(*window);
  writeEdit(folder, R"({"format":"9:16"})");
  // The window checks edit.json once a second.
  ASSERT_TRUE(waitUntil([&] { return window->model().edit().format == OutputFormat::tall; }));
  ASSERT_TRUE(window->undoStack().canUndo());
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(window->model().edit().format.has_value());
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window->model().edit().format, OutputFormat::tall);
}

}  // namespace
}  // namespace brimlet

namespace brimlet {
namespace {

class EditorWindowFonts : public editor_ui_testing::EditorWindowTest,
                          public ::testing::WithParamInterface<int> {
 protected:
  testing::DesktopFontSize font{GetParam()};
};

// The window around the inspector at the desktop font sizes people use: the
// controls, the help line, the footer and the export sheet cut no text.
TEST_P(EditorWindowFonts, TheControlsTheFooterAndTheSheet) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  for (const std::string& cut : testing::cutTexts(*window->controls())) {
    ADD_FAILURE() << "the controls at " << GetParam() << " pt: " << cut;
  }
  for (const std::string& cut : testing::cutTexts(*window->footer())) {
    ADD_FAILURE() << "the footer at " << GetParam() << " pt: " << cut;
  }
  window->openExport();
  ASSERT_TRUE(window->showsExportSheet());
  QCoreApplication::processEvents();
  for (const std::string& cut : testing::cutTexts(*window->exportSheet())) {
    ADD_FAILURE() << "the export sheet at " << GetParam() << " pt: " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, EditorWindowFonts,
                         ::testing::ValuesIn(testing::desktopPointSizes),
                         testing::desktopPointSizeName);

}  // namespace
}  // namespace brimlet
