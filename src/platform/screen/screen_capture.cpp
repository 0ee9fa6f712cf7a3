#include "platform/screen/screen_capture.h"

#include "platform/desktop_session.h"
#include "platform/wayland/wayland_screen_capture.h"
#include "platform/x11/x11_screen_capture.h"

namespace brimlet::platform {

std::shared_ptr<ScreenCapture> systemScreenCapture() {
  // Either service reports, at its first stream, when its display server
  // or portal cannot be reached.
  if (isWaylandSession()) return std::make_shared<wayland::WaylandScreenCapture>();
  return std::make_shared<x11::X11ScreenCapture>();
}

}  // namespace brimlet::platform
