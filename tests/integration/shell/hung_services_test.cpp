// The main window over the real sound server and cameras while the sound
// server hangs (stopped with SIGSTOP, as a wedged one would be): the window
// answers at once, and its checks and lists arrive when they can.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QWindow>
#include <cstdlib>
#include <fstream>

#include <xcb/xcb.h>

#include "../../capture/controller_fixture.h"
#include "capture/recording_devices.h"
#include "capture/recording_devices_binding.h"
#include "library/library_page.h"
#include "library/main_sidebar.h"
#include "library/main_window.h"
#include "platform/audio/audio_server.h"
#include "platform/capture_access.h"
#include "platform/v4l2/v4l2_camera.h"
#include "support/stall_watchdog.h"
#include "ui/app_updates.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"

namespace brimlet {
namespace {

// The test's own PulseAudio daemon (scripts/x11-desktop); 0 when there is
// none.
pid_t soundServer() {
  const char* runtime = std::getenv("PULSE_RUNTIME_PATH");
  if (runtime == nullptr) return 0;
  std::ifstream file(std::string(runtime) + "/pid");
  pid_t pid = 0;
  file >> pid;
  return pid > 0 && ::kill(pid, 0) == 0 ? pid : 0;
}

// Stops the sound server for its life; it goes on afterwards.
struct StoppedSoundServer {
  pid_t pid;
  explicit StoppedSoundServer(pid_t server) : pid(server) { ::kill(pid, SIGSTOP); }
  ~StoppedSoundServer() { ::kill(pid, SIGCONT); }
};

bool xdotool(const QStringList& arguments) {
  // The test's own wait for a tool, no stall of the window's.
  const testing::StallWatchdogPause pause;
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// A window of another client, to take the focus from ours.
class OtherClientWindow {
 public:
  OtherClientWindow() {
    connection_ = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 1200, 100, 200, 100,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, window_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~OtherClientWindow() { xcb_disconnect(connection_); }
  xcb_window_t id() const { return window_; }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
};

class HungSoundServer : public testing::ControllerTest {
 protected:
  MainNavigation navigation{defaults};
  ShortcutStore shortcuts{defaults};
  AppUpdates updates{makePlatformUpdater()};
};

TEST_F(HungSoundServer, TheMainWindowAnswersAClickOnLibraryAtOnce) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test display";
  const pid_t server = soundServer();
  if (server == 0) GTEST_SKIP() << "needs the test's sound server";
  const StoppedSoundServer stopped(server);

  std::shared_ptr<platform::AudioServer> sound = platform::makePulseAudioServer();
  std::shared_ptr<platform::CameraSystem> cameras = platform::makeV4l2CameraSystem();
  RecordingDevices devices(defaults, platform::makeDesktopCaptureAccess(sound, cameras), sound,
                           cameras);
  RecordingController::Services services;
  services.recorders = recorders;
  services.looks = &looks;
  useRecordingDevices(devices, services);
  controller = std::make_unique<RecordingController>(settings, std::move(services));
  mirrorRecordingDevices(devices, *controller);
  MainWindow window(
      *controller,
      MainWindow::Services{
          navigation, looks, shortcuts, updates, {}, {}, DeviceChoices::of(devices), [] {}});
  window.show();
  ASSERT_TRUE(testing::waitUntil([&] { return window.windowHandle()->isExposed(); }, 10));
  testing::spin(0.3);

  // Away to another client's window and back, which refreshes the record
  // page, and at once a click on Library.
  const OtherClientWindow other;
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(other.id())}));
  ASSERT_TRUE(
      testing::waitUntil([] { return qGuiApp->applicationState() != Qt::ApplicationActive; }, 5));
  const QPoint row =
      window.sidebar()->libraryRow()->mapToGlobal(window.sidebar()->libraryRow()->rect().center());
  const QString ours = QString::number(window.windowHandle()->winId());
  QElapsedTimer clicked;
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", ours, "mousemove", QString::number(row.x()),
                       QString::number(row.y()), "click", "1"}));
  clicked.start();
  ASSERT_TRUE(testing::waitUntil(
      [&] { return window.libraryPage() != nullptr && window.libraryPage()->isVisible(); }, 10));
  EXPECT_LT(clicked.elapsed(), 300) << "the window waited for the stopped sound server";
}

}  // namespace
}  // namespace brimlet
