#include "platform/wayland/wayland_screen_capture.h"

#include "platform/screen/scaled_picture.h"
#include "platform/wayland/pipewire_cast_reader.h"
#include "platform/wayland/screen_cast.h"

namespace brimlet::platform::wayland {
namespace {

// One reader of a cast; the cast is found (or opened again) at the start,
// which may block on the portal.
class WaylandScreenStream final : public ScreenStream {
 public:
  WaylandScreenStream(ContentFilter filter, const ScreenStreamConfiguration& configuration,
                      SerialQueue& queue, ScreenCapture::Output output,
                      ScreenCapture::DidStop didStop)
      : filter_(filter) {
    subscriber_.configuration = configuration;
    subscriber_.queue = &queue;
    subscriber_.output = std::move(output);
    subscriber_.didStop = std::move(didStop);
  }
  ~WaylandScreenStream() override { stopCapture(); }

  void startCapture() override {
    if (started_) {
      throw CaptureError(CaptureError::Case::failed, CaptureError::Step::alreadyStarted);
    }
    started_ = true;
    cast_ = ScreenCasts::shared().castFor(filter_);
    reader_ = cast_->reader();
    key_ = reader_->subscribe(std::move(subscriber_));
  }

  void stopCapture() override {
    if (!reader_) return;
    reader_->unsubscribe(key_);
    reader_.reset();
  }

 private:
  ContentFilter filter_;
  PipeWireCastReader::Subscriber subscriber_;
  bool started_ = false;
  std::shared_ptr<ScreenCast> cast_;
  std::shared_ptr<PipeWireCastReader> reader_;
  int key_ = 0;
};

}  // namespace

std::unique_ptr<ScreenStream> WaylandScreenCapture::makeStream(
    const ContentFilter& filter, const ScreenStreamConfiguration& configuration, SerialQueue& queue,
    Output output, DidStop didStop) {
  checkStreamRequest(filter, configuration);
  return std::make_unique<WaylandScreenStream>(filter, configuration, queue, std::move(output),
                                               std::move(didStop));
}

}  // namespace brimlet::platform::wayland
