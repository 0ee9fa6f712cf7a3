#include "platform/x11/x11_screen_capture.h"

#include "platform/x11/x11_screen_stream.h"

namespace brimlet::platform::x11 {

std::unique_ptr<ScreenStream> X11ScreenCapture::makeStream(
    const ContentFilter& filter, const ScreenStreamConfiguration& configuration, SerialQueue& queue,
    Output output, DidStop didStop) {
  if (configuration.width <= 0 || configuration.height <= 0 || configuration.queueDepth <= 0) {
    throw ScreenCaptureError(ScreenCaptureError::Code::failed,
                             "The capture size must be positive.");
  }
  if (filter.style == ContentFilter::Style::none) {
    throw ScreenCaptureError(ScreenCaptureError::Code::failed, "No display or window was chosen.");
  }
  return std::make_unique<X11ScreenStream>(filter, configuration, queue, std::move(output),
                                           std::move(didStop));
}

}  // namespace brimlet::platform::x11
