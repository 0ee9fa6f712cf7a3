#include "platform/input_monitor.h"

#include "base/published_pointer.h"
#include "platform/desktop_session.h"
#include "platform/evdev/evdev_input_monitor.h"
#include "platform/x11/x11_input_monitor.h"

namespace brimlet::platform {

std::unique_ptr<InputMonitor> makeDesktopInputMonitor() {
  // Xwayland's input events tell only of its own windows.
  if (isWaylandSession()) {
    return std::make_unique<evdev::EvdevInputMonitor>(&publishedPointerPosition);
  }
  return std::make_unique<x11::X11InputMonitor>();
}

}  // namespace brimlet::platform
