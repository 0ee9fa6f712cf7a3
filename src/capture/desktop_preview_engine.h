#pragma once

// The live preview's engine on the desktop: one screen capture of the picked
// source at preview size and 15 frames a second, the pointer drawn in from
// the desktop's cursor (grabs leave it out), every frame composed off the
// main thread through the export's frame compositor.

#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "capture/live_preview.h"
#include "capture/picked_source.h"
#include "model/rect.h"
#include "model/webcam_style.h"
#include "platform/cursor_source.h"
#include "platform/screen/screen_capture.h"
#include "platform/serial_queue.h"
#include "render/frame_compositor.h"
#include "render/render_settings.h"

namespace brimlet {

// What an engine reaches on the desktop; tests give fakes.
struct PreviewDesktop {
  std::shared_ptr<platform::ScreenCapture> capture;
  // Global screen points; none when the window or display is gone.
  std::function<std::optional<Rect>(std::uint32_t)> windowBounds;
  std::function<std::optional<Rect>(std::uint32_t)> displayBounds;
  // The pointer in global screen points; none when unknown.
  std::function<std::optional<QPoint>()> pointer;
  // Opened on the engine's queue, used there only; none: no pointer drawn.
  std::function<std::unique_ptr<platform::CursorSource>()> makeCursorSource;

  static PreviewDesktop system();
};

class DesktopPreviewEngine final : public LivePreviewEngine {
 public:
  DesktopPreviewEngine(PreviewDesktop desktop, PickedSource source, RenderSettings settings,
                       std::function<void(QImage)> publish);
  ~DesktopPreviewEngine() override;

  void start() override;
  void stop() override;

  // The stream's pixel size for a source rectangle at a pixel scale: at most
  // 640 points of the source wide, truncated, at least 2, even.
  static QSize streamSize(const Rect& rect, double pointPixelScale);

 private:
  // On queue_.
  void render(const platform::ScreenSample& sample);

  PreviewDesktop desktop_;
  PickedSource source_;
  RenderSettings settings_;
  std::function<void(QImage)> publish_;

  std::mutex lock_;  // guards stopped_ and stream_
  bool stopped_ = false;
  std::unique_ptr<platform::ScreenStream> stream_;

  // Set by start() before the stream runs, then read on queue_ only.
  std::optional<FrameCompositor> compositor_;
  Rect rect_;
  double pixelsPerPoint_ = 1;
  std::unique_ptr<platform::CursorSource> cursorSource_;

  // Last, so that it goes first: work still queued finds every other member.
  platform::SerialQueue queue_{"Brimlet.LivePreview"};
};

}  // namespace brimlet
