#include <gtest/gtest.h>

#include <QtGlobal>

#include "base/published_pointer.h"
#include "platform/evdev/evdev_input_monitor.h"
#include "platform/input_monitor.h"
#include "platform/window_geometry.h"

namespace brimlet::platform {
namespace {

// Runs the test as in a Wayland session.
class WaylandSession : public ::testing::Test {
 protected:
  WaylandSession() : before_(qgetenv("WAYLAND_DISPLAY")) {
    qputenv("WAYLAND_DISPLAY", "wayland-test");
  }
  ~WaylandSession() override {
    if (before_.isNull()) {
      qunsetenv("WAYLAND_DISPLAY");
    } else {
      qputenv("WAYLAND_DISPLAY", before_);
    }
    forgetPointerPosition();
  }

 private:
  QByteArray before_;
};

TEST_F(WaylandSession, WindowsHaveNoFrameAndThePointerIsWhereTheStreamSaidLast) {
  // Xwayland may answer for its own window numbers; none of them is a
  // window of the screen stream.
  EXPECT_EQ(windowFrame(1), std::nullopt);
  EXPECT_EQ(pointerPosition(), std::nullopt);
  publishPointerPosition(QPointF(640.4, 360.6));
  EXPECT_EQ(pointerPosition(), QPoint(640, 361));
  forgetPointerPosition();
  EXPECT_EQ(pointerPosition(), std::nullopt);
}

TEST_F(WaylandSession, InputComesFromTheKernelsDevices) {
  const std::unique_ptr<InputMonitor> monitor = makeDesktopInputMonitor();
  EXPECT_NE(dynamic_cast<evdev::EvdevInputMonitor*>(monitor.get()), nullptr);
}

}  // namespace
}  // namespace brimlet::platform
