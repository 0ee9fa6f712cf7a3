#pragma once

#include "platform/screen/screen_capture.h"

namespace brimlet::platform::x11 {

// Screen capture through the X server of $DISPLAY (xcb with MIT-SHM,
// Composite, Damage and RandR).
class X11ScreenCapture final : public ScreenCapture {
 public:
  std::unique_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                           const ScreenStreamConfiguration& configuration,
                                           SerialQueue& queue, Output output,
                                           DidStop didStop) override;
};

}  // namespace brimlet::platform::x11
