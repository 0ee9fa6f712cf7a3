// The floating panel of a running take and the main window it hides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "../capture/controller_fixture.h"
#include "app/recording_panel.h"
#include "app/window_scenes.h"
#include "ui/hover_hint.h"
#include "ui/plain_hand_button.h"

namespace brimlet {
namespace {

class RecordingPanelTest : public testing::ControllerTest {
 protected:
  RecordingPanelTest() { settings.setRecordingsFolder(recordings); }

  WindowScenes scenes;
  RecordingPanel panel{*controller, scenes};
};

TEST_F(RecordingPanelTest, ShownWhileRecordingAtTheTopAndTheMainWindowHidden) {
  QWidget* main = scenes.openMain();
  QWidget focused;
  focused.show();
  focused.activateWindow();
  ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == &focused; }));

  record(displaySource());
  RecordingPanelView* view = panel.panel();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(view->y(), area.top() + RecordingPanelView::topMargin);
  EXPECT_LE(std::abs(view->geometry().center().x() - area.center().x()), 1);
  EXPECT_EQ(view->minimumHeight(), view->maximumHeight())
      << "a tiling compositor floats only a window of fixed height";
  EXPECT_EQ(view->height(), view->sizeHint().height());
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(panel.hiddenMainWindow(), main);
  // The offscreen platform activates every window it shows; on a desktop the
  // focused window keeps the focus.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    testing::spin(0.05);
    EXPECT_EQ(QApplication::activeWindow(), &focused) << "the panel takes no focus";
  }

  EXPECT_EQ(hoverHintText(view->pauseButton()), "Pause");
  EXPECT_TRUE(view->isPulsing());
  view->pauseButton()->click();
  EXPECT_TRUE(controller->isPaused());
  EXPECT_EQ(hoverHintText(view->pauseButton()), "Resume");
  EXPECT_FALSE(view->isPulsing()) << "a paused take's symbol stands still";
  const QString frozen = view->timeLabel()->text();
  EXPECT_FALSE(frozen.isEmpty());
  view->pauseButton()->click();
  EXPECT_FALSE(controller->isPaused());
  EXPECT_TRUE(view->isPulsing());

  view->stopButton()->click();
  ASSERT_TRUE(testing::waitUntil([&] { return controller->state().is(Case::idle); }));
  EXPECT_EQ(panel.panel(), nullptr);
  EXPECT_TRUE(main->isVisible()) << "the main window comes back after the take";
  EXPECT_EQ(panel.hiddenMainWindow(), nullptr);
}

TEST_F(RecordingPanelTest, TheMainWindowIsGoneBeforeTheScreenCaptureStartsAndComesBackInPlace) {
  QWidget* main = scenes.openMain();
  main->move(main->pos() + QPoint(37, 23));
  const QPoint place = main->pos();
  controller->sourcePicked(displaySource());
  recorders->holdScreenStart = true;
  Task<void> starting = controller->start();
  ASSERT_TRUE(testing::waitUntil([&] { return recorders->called("startScreen"); }));
  EXPECT_FALSE(main->isVisible()) << "the take's first frame would show the main window";
  EXPECT_EQ(panel.panel(), nullptr) << "the panel comes once the take records";
  recorders->holdScreenStart = false;
  ASSERT_TRUE(run(std::move(starting)));
  ASSERT_TRUE(run(controller->stop()));
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->pos(), place);
}

TEST_F(RecordingPanelTest, AFailedStartBringsTheMainWindowBack) {
  QWidget* main = scenes.openMain();
  recorders->failing.insert("startScreen");
  controller->sourcePicked(displaySource());
  ASSERT_TRUE(run(controller->start()));
  EXPECT_TRUE(controller->state().is(Case::idle));
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(panel.hiddenMainWindow(), nullptr);
}

TEST_F(RecordingPanelTest, SettingsOffShowNoPanelAndKeepTheMainWindow) {
  settings.setShowsRecordingPanel(false);
  settings.setHidesMainWindowWhileRecording(false);
  QWidget* main = scenes.openMain();
  record(displaySource());
  EXPECT_EQ(panel.panel(), nullptr);
  EXPECT_TRUE(main->isVisible());
  ASSERT_TRUE(run(controller->stop()));
  EXPECT_TRUE(main->isVisible());
}

}  // namespace
}  // namespace brimlet
