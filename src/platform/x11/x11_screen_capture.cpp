#include "platform/x11/x11_screen_capture.h"

#include "platform/screen/scaled_picture.h"
#include "platform/x11/x11_screen_stream.h"

namespace brimlet::platform::x11 {

std::unique_ptr<ScreenStream> X11ScreenCapture::makeStream(
    const ContentFilter& filter, const ScreenStreamConfiguration& configuration, SerialQueue& queue,
    Output output, DidStop didStop) {
  checkStreamRequest(filter, configuration);
  return std::make_unique<X11ScreenStream>(filter, configuration, queue, std::move(output),
                                           std::move(didStop));
}

}  // namespace brimlet::platform::x11
