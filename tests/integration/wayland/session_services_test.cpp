#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdlib>

#include "platform/capture_access.h"
#include "platform/hot_key_grabber.h"
#include "platform/input_monitor.h"
#include "wayland_desktop.h"

namespace brimlet::testing {
namespace {

using WaylandServices = WaylandDesktopTest;

// The test desktop's portal (the wlroots backend) offers no global
// shortcuts: the hot key is refused, which the settings show as a failed
// registration.
TEST_F(WaylandServices, TheHotKeyIsRefusedWhereThePortalOffersNoGlobalShortcuts) {
  const std::unique_ptr<platform::HotKeyGrabber> grabber = platform::makeHotKeyGrabber();
  ASSERT_NE(grabber, nullptr) << "the session bus is there";
  bool refused = false;
  QObject::connect(grabber.get(), &platform::HotKeyGrabber::refused, [&] { refused = true; });
  EXPECT_EQ(grabber->grab(15, {.shift = true, .control = true, .alt = true}), 0);
  QDeadlineTimer deadline(20000);
  while (!refused && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_TRUE(refused);
}

// This desktop runs no X server: what lets a take see the screen is the
// portal, and that answers.
TEST_F(WaylandServices, ScreenRecordingReadsAsThePortalsAvailability) {
  ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "the test desktop has an X server";
  const std::unique_ptr<platform::CaptureAccess> access =
      platform::makeDesktopCaptureAccess(nullptr, nullptr);
  // Asked as the program asks it, from a worker.
  EXPECT_TRUE(onWorker([&] { return access->canCaptureScreen(); }));
}

// Without readable input devices (this desktop has none) the monitor still
// listens, for the pointer's moves.
TEST_F(WaylandServices, TheInputMonitorListensWithoutInputDevices) {
  const std::unique_ptr<platform::InputMonitor> monitor = platform::makeDesktopInputMonitor();
  EXPECT_TRUE(monitor->start([](const platform::DesktopInput&) {}));
  monitor->stop();
}

}  // namespace
}  // namespace brimlet::testing
