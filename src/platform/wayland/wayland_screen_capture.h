#pragma once

#include "platform/screen/screen_capture.h"

namespace brimlet::platform::wayland {

// Screen capture on Wayland: the picked source's ScreenCast portal session
// and its PipeWire stream. A filter names a cast of ScreenCasts; one that
// has ended is opened again with the stored restore token.
class WaylandScreenCapture final : public ScreenCapture {
 public:
  std::unique_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                           const ScreenStreamConfiguration& configuration,
                                           SerialQueue& queue, Output output,
                                           DidStop didStop) override;
};

}  // namespace brimlet::platform::wayland
