#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/capture_error.h"
#include "platform/screen/content_filter.h"

namespace brimlet {
class SerialQueue;
}

namespace brimlet::platform {

// Why a frame came: only complete frames carry a new picture. The numbers are
// those of the frame statuses the recordings' first platform reports.
enum class FrameStatus {
  complete = 0,   // the picture changed since the last frame
  idle = 1,       // nothing changed; no picture
  blank = 2,      // the content shows nothing (a window that is not mapped)
  suspended = 3,  // capture is held up
  started = 4,
  stopped = 5,
};

// One picture of a stream: 32-bit pixels, blue, green, red and an unused
// byte in memory order (QImage::Format_RGB32), `bytesPerLine` apart. The
// pixels stay valid and unchanged while the value lives; the stream reuses
// them once it is gone, so a consumer lets go of it soon.
class ScreenImage {
 public:
  virtual ~ScreenImage() = default;
  virtual const std::uint8_t* pixels() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual int bytesPerLine() const = 0;
};

struct ScreenSample {
  FrameStatus status = FrameStatus::idle;
  // When the picture was taken, in host-clock seconds (hostTimeSeconds).
  double hostTime = 0;
  // Complete frames only.
  std::shared_ptr<const ScreenImage> image;
};

struct ScreenStreamConfiguration {
  int width = 0;  // pixels of every delivered picture
  int height = 0;
  // The shortest time between two frames, in seconds.
  double minimumFrameInterval = 1.0 / 60;
  bool showsCursor = false;
  // A source of another size is scaled to fit (keeping its aspect ratio,
  // centred on black when `preservesAspectRatio`).
  bool scalesToFit = true;
  bool preservesAspectRatio = true;
  // Pictures the stream may have out at once; with all of them held by the
  // consumer, frames are skipped at the source.
  int queueDepth = 6;
};

// A running capture of one filter.
class ScreenStream {
 public:
  virtual ~ScreenStream() = default;
  // Begins capturing; samples go to the stream's output on its queue from
  // now on. Blocks until the first picture can be taken. Throws
  // CaptureError. Once per stream.
  virtual void startCapture() = 0;
  // Ends the capture and blocks until no further sample will be queued
  // (samples already queued still run on the output queue). Never throws;
  // harmless after the stream ended by itself or twice.
  virtual void stopCapture() = 0;
};

// The screen capture service of the session (X11 now; the portal and
// PipeWire beside it later). Any thread.
class ScreenCapture {
 public:
  using Output = std::function<void(ScreenSample)>;
  // The stream ended by itself (the source went away, the server died), on a
  // thread of the stream's; nothing more arrives after it.
  using DidStop = std::function<void(const CaptureError&)>;

  virtual ~ScreenCapture() = default;
  // A stream of `filter`, not yet capturing, that runs `output` on `queue`
  // for every sample. The queue must outlive the stream. Throws
  // CaptureError.
  virtual std::unique_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                                   const ScreenStreamConfiguration& configuration,
                                                   SerialQueue& queue, Output output,
                                                   DidStop didStop) = 0;
};

// The service of this session: the ScreenCast portal and PipeWire in a
// Wayland session, X11 otherwise.
std::shared_ptr<ScreenCapture> systemScreenCapture();

}  // namespace brimlet::platform
