#pragma once

// The live preview's engine on the desktop: one screen capture of the picked
// source at preview size and 15 frames a second, the pointer drawn in from
// the desktop's cursor (grabs leave it out), the chosen camera in its bubble,
// every frame composed off the main thread through the export's frame
// compositor and webcam bubble.

#include <QImage>
#include <QPoint>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/serial_queue.h"
#include "capture/live_preview.h"
#include "capture/picked_source.h"
#include "media/camera_frame_converter.h"
#include "media/frame_converter.h"
#include "model/rect.h"
#include "model/webcam_style.h"
#include "platform/camera/camera_source.h"
#include "platform/cursor_source.h"
#include "platform/screen/screen_capture.h"
#include "render/frame_compositor.h"
#include "render/render_settings.h"
#include "render/webcam_bubble.h"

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
  // None: no camera.
  std::shared_ptr<platform::CameraSystem> cameras;

  // The desktop's capture, with the program's one camera system (none: no
  // bubble).
  static PreviewDesktop system(std::shared_ptr<platform::CameraSystem> cameras);
};

class DesktopPreviewEngine final : public LivePreviewEngine {
 public:
  DesktopPreviewEngine(PreviewDesktop desktop, PickedSource source, RenderSettings settings,
                       std::function<void(QImage)> publish,
                       std::optional<std::string> cameraID = std::nullopt,
                       WebcamStyle webcamStyle = {});
  ~DesktopPreviewEngine() override;

  void start() override;
  void stop() override;

  // The stream's pixel size for a source rectangle at a pixel scale: at most
  // 640 points of the source wide, truncated, at least 2, even.
  static QSize streamSize(const Rect& rect, double pointPixelScale);

 private:
  // On queue_.
  void render(const platform::ScreenSample& sample);
  // On cameraQueue_; failures leave the preview without its bubble.
  void startCamera();
  void receiveCameraFrame(const platform::CameraFrame& frame);

  PreviewDesktop desktop_;
  PickedSource source_;
  RenderSettings settings_;
  std::function<void(QImage)> publish_;
  std::optional<std::string> cameraID_;
  WebcamStyle webcamStyle_;

  std::mutex lock_;  // guards stopped_, stream_ and webcam_
  bool stopped_ = false;
  std::unique_ptr<platform::ScreenStream> stream_;
  // The newest camera picture; one may serve several screen frames or none.
  engine::Image webcam_;

  // Set by start() before the stream runs, then read on queue_ only.
  std::optional<FrameCompositor> compositor_;
  Rect rect_;
  double pixelsPerPoint_ = 1;
  std::optional<WebcamBubble> bubble_;
  std::unique_ptr<platform::CursorSource> cursorSource_;

  // On cameraQueue_ only.
  std::unique_ptr<platform::CameraSource> camera_;
  std::optional<media::CameraFrameConverter> cameraConverter_;
  media::FrameConverter cameraImages_;
  // Camera frames handed to cameraQueue_ and not yet converted.
  std::atomic<int> pendingCameraFrames_ = 0;

  // Last, so that it goes first: work still queued finds every other member.
  SerialQueue queue_{"Brimlet.LivePreview"};
  SerialQueue cameraQueue_{"Brimlet.LivePreview.camera"};
};

}  // namespace brimlet
