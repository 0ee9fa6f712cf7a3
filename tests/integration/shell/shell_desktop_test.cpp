// The shell's windows on a real X server: what they tell the window manager,
// and the recording panel that never takes the focus, also when clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "../../capture/controller_fixture.h"
#include "app/plain_hand_button.h"
#include "app/recording_panel.h"
#include "app/taskbar_presence.h"
#include "app/window_scenes.h"
#include "platform/app_presence.h"
#include "platform/x11/x11_window_state.h"

namespace brimlet {
namespace {

bool holds(QWidget& window, const std::string& state) {
  const std::vector<std::string> states = platform::netWmStateNames(*window.windowHandle());
  return std::find(states.begin(), states.end(), state) != states.end();
}

bool xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

TEST(TaskbarPresence, WindowsSkipTheTaskbarExactlyWhileTheApplicationLivesInTheTray) {
  platform::DesktopAppPresence presence;
  TaskbarPresence taskbar(presence);
  QWidget window;
  window.resize(200, 100);

  presence.setActivationPolicy(platform::ActivationPolicy::accessory);
  window.show();
  ASSERT_TRUE(testing::waitUntil([&] { return window.windowHandle()->isExposed(); }, 5));
  EXPECT_TRUE(holds(window, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(holds(window, "_NET_WM_STATE_SKIP_PAGER"));

  presence.setActivationPolicy(platform::ActivationPolicy::regular);
  EXPECT_FALSE(holds(window, "_NET_WM_STATE_SKIP_TASKBAR")) << "a shown window follows the change";
  EXPECT_FALSE(holds(window, "_NET_WM_STATE_SKIP_PAGER"));

  // A window manager forgets a hidden window's states: each show gives them
  // again.
  window.hide();
  presence.setActivationPolicy(platform::ActivationPolicy::accessory);
  QWindow* handle = window.windowHandle();
  platform::setSkipsTaskbar(*handle, false);
  window.show();
  ASSERT_TRUE(testing::waitUntil([&] { return handle->isExposed(); }, 5));
  EXPECT_TRUE(holds(window, "_NET_WM_STATE_SKIP_TASKBAR"));

  // Dialogs too; tool windows are no taskbar's business.
  QWidget dialog(&window, Qt::Dialog);
  QWidget tool(nullptr, Qt::Tool);
  for (QWidget* other : {&dialog, &tool}) {
    other->resize(100, 60);
    other->show();
    ASSERT_TRUE(testing::waitUntil([&] { return other->windowHandle()->isExposed(); }, 5));
  }
  EXPECT_TRUE(holds(dialog, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_FALSE(holds(tool, "_NET_WM_STATE_SKIP_TASKBAR"));
}

class RecordingPanelDesktop : public testing::ControllerTest {
 protected:
  RecordingPanelDesktop() { settings.setRecordingsFolder(recordings); }

  WindowScenes scenes;
  RecordingPanel panel{*controller, scenes};
};

TEST_F(RecordingPanelDesktop, ThePanelFloatsOnEveryDesktopAndLeavesTheFocusWhereItWas) {
  QWidget focused;
  focused.resize(300, 200);
  focused.move(100, 300);
  focused.show();
  focused.activateWindow();
  ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == &focused; }, 5))
      << "the test's own window did not get the focus";

  record(displaySource());
  RecordingPanelView* view = panel.panel();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return view->windowHandle()->isExposed(); }, 5));
  EXPECT_TRUE(holds(*view, "_NET_WM_STATE_STICKY"));
  EXPECT_TRUE(holds(*view, "_NET_WM_STATE_ABOVE"));
  EXPECT_EQ(platform::netWmDesktop(*view->windowHandle()), 0xFFFFFFFFu);
  testing::spin(0.3);
  EXPECT_EQ(QApplication::activeWindow(), &focused) << "showing the panel took the focus";

  // A real click on Pause, through the X server.
  const QPoint at = view->pauseButton()->mapToGlobal(view->pauseButton()->rect().center());
  ASSERT_TRUE(
      xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
  ASSERT_TRUE(testing::waitUntil([&] { return controller->isPaused(); }, 5))
      << "the click did not reach the panel";
  testing::spin(0.3);
  EXPECT_EQ(QApplication::activeWindow(), &focused) << "clicking the panel took the focus";
  EXPECT_FALSE(view->isPulsing());

  ASSERT_TRUE(run(controller->stop()));
  EXPECT_EQ(panel.panel(), nullptr);
  EXPECT_EQ(QApplication::activeWindow(), &focused);
}

}  // namespace
}  // namespace brimlet
