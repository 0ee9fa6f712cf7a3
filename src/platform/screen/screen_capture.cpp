#include "platform/screen/screen_capture.h"

#include "platform/x11/x11_screen_capture.h"

namespace brimlet::platform {

std::shared_ptr<ScreenCapture> systemScreenCapture() {
  // The X11 service also reports, at its first stream, when there is no X
  // server to reach.
  return std::make_shared<x11::X11ScreenCapture>();
}

}  // namespace brimlet::platform
