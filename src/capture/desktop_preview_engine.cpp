#include "capture/desktop_preview_engine.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "capture/display_bounds.h"
#include "platform/window_geometry.h"
#include "render/engine/composite.h"

namespace brimlet {

PreviewDesktop PreviewDesktop::system(std::shared_ptr<platform::CameraSystem> cameras) {
  PreviewDesktop desktop;
  desktop.cameras = std::move(cameras);
  desktop.capture = platform::systemScreenCapture();
  desktop.windowBounds = [](std::uint32_t id) { return recordedWindowBounds(id); };
  desktop.displayBounds = [](std::uint32_t id) { return activeDisplayBounds(id); };
  desktop.pointer = [] { return platform::pointerPosition(); };
  desktop.makeCursorSource = [] { return platform::makeDesktopCursorSource(); };
  return desktop;
}

DesktopPreviewEngine::DesktopPreviewEngine(PreviewDesktop desktop, PickedSource source,
                                           RenderSettings settings,
                                           std::function<void(QImage)> publish,
                                           std::optional<std::string> cameraID,
                                           WebcamStyle webcamStyle)
    : desktop_(std::move(desktop)),
      source_(std::move(source)),
      settings_(std::move(settings)),
      publish_(std::move(publish)),
      cameraID_(std::move(cameraID)),
      webcamStyle_(webcamStyle) {}

DesktopPreviewEngine::~DesktopPreviewEngine() { stop(); }

QSize DesktopPreviewEngine::streamSize(const Rect& rect, double pointPixelScale) {
  const double factor = std::min(640.0 / rect.width, 1.0) * pointPixelScale;
  const auto side = [factor](double points) {
    int pixels = static_cast<int>(points * factor);
    if (pixels < 3) pixels = 2;
    return pixels & ~1;
  };
  return {side(rect.width), side(rect.height)};
}

void DesktopPreviewEngine::start() {
  std::optional<Rect> rect;
  if (source_.source.windowID) {
    rect = desktop_.windowBounds(*source_.source.windowID);
  } else if (source_.source.displayID) {
    rect = desktop_.displayBounds(*source_.source.displayID);
  }
  if (!rect || rect->width <= 0 || rect->height <= 0) return;
  const QSize size = streamSize(*rect, source_.filter.pointPixelScale);

  RecordingMeta meta;
  meta.createdAt = std::chrono::system_clock::now();
  meta.source = source_.source;
  meta.captureRect = *rect;
  meta.pointPixelScale = size.width() / rect->width;
  meta.videoWidth = size.width();
  meta.videoHeight = size.height();
  meta.frameRate = 15;
  // The canvas is composed at the preview's own width, never at full size.
  RenderSettings small = settings_;
  small.outputWidth = 640;
  small.outputHeight = std::max<std::int64_t>(
      2, std::lround(640.0 * settings_.outputHeight / settings_.outputWidth));
  queue_.sync([&] {
    compositor_.emplace(small, meta, nullptr);
    if (cameraID_) bubble_ = WebcamBubble::make(webcamStyle_, small);
    rect_ = *rect;
    pixelsPerPoint_ = meta.pointPixelScale;
  });

  platform::ScreenStreamConfiguration configuration;
  configuration.width = size.width();
  configuration.height = size.height();
  configuration.minimumFrameInterval = 1.0 / 15;
  configuration.showsCursor = true;
  configuration.scalesToFit = true;
  configuration.preservesAspectRatio = true;
  configuration.queueDepth = 3;
  std::unique_ptr<platform::ScreenStream> stream = desktop_.capture->makeStream(
      source_.filter, configuration, queue_,
      [this](platform::ScreenSample sample) { render(sample); },
      [](const platform::CaptureError&) {});
  stream->startCapture();

  {
    const std::scoped_lock guard(lock_);
    if (!stopped_) stream_ = std::move(stream);
  }
  if (stream) {
    // A stop overtook this start: nothing is kept, no camera started.
    stream->stopCapture();
    return;
  }
  if (cameraID_ && desktop_.cameras) cameraQueue_.async([this] { startCamera(); });
}

void DesktopPreviewEngine::startCamera() {
  {
    const std::scoped_lock guard(lock_);
    if (stopped_) return;
  }
  try {
    camera_ = desktop_.cameras->open(*cameraID_, platform::previewCameraSize);
    if (!camera_) return;
    camera_->start([this](const platform::CameraFrame& frame) {
      // Only the newest picture matters: a frame that finds one waiting is
      // dropped.
      if (pendingCameraFrames_.fetch_add(1) > 0) {
        --pendingCameraFrames_;
        return;
      }
      cameraQueue_.async([this, frame] {
        receiveCameraFrame(frame);
        --pendingCameraFrames_;
      });
    });
  } catch (...) {
    camera_.reset();
  }
}

void DesktopPreviewEngine::receiveCameraFrame(const platform::CameraFrame& frame) {
  if (!frame.data || frame.width < 2 || frame.height < 2) return;
  try {
    if (!cameraConverter_) cameraConverter_.emplace(frame.width & ~1, frame.height & ~1);
    const media::Frame converted = cameraConverter_->convert(frame);
    engine::Image picture = engine::Image::fromQImage(cameraImages_.toImage(*converted));
    const std::scoped_lock guard(lock_);
    webcam_ = std::move(picture);
  } catch (...) {
    // A picture that does not convert is skipped; the next one is tried.
  }
}

void DesktopPreviewEngine::stop() {
  std::unique_ptr<platform::ScreenStream> stream;
  {
    const std::scoped_lock guard(lock_);
    stopped_ = true;
    stream = std::move(stream_);
  }
  if (stream) stream->stopCapture();
  cameraQueue_.sync([this] {
    if (camera_) camera_->stop();
    camera_.reset();
  });
  // Frames queued before the stop have run once this returns.
  cameraQueue_.sync([] {});
  queue_.sync([] {});
}

void DesktopPreviewEngine::render(const platform::ScreenSample& sample) {
  if (sample.status != platform::FrameStatus::complete || !sample.image || !compositor_) return;
  {
    const std::scoped_lock guard(lock_);
    if (stopped_) return;
  }
  const platform::ScreenImage& picture = *sample.image;
  QImage screen = QImage(picture.pixels(), picture.width(), picture.height(),
                         picture.bytesPerLine(), QImage::Format_RGB32)
                      .convertToFormat(QImage::Format_RGBA8888_Premultiplied);

  // The pointer, as the desktop shows it, where it is now.
  if (!cursorSource_ && desktop_.makeCursorSource) cursorSource_ = desktop_.makeCursorSource();
  const std::optional<QPoint> pointer = desktop_.pointer ? desktop_.pointer() : std::nullopt;
  if (cursorSource_ && pointer) {
    if (const auto cursor = cursorSource_->currentCursor()) {
      const double scale = pixelsPerPoint_;
      const QRectF target((pointer->x() - rect_.x - cursor->hotSpotX) * scale,
                          (pointer->y() - rect_.y - cursor->hotSpotY) * scale,
                          cursor->image.width() * scale, cursor->image.height() * scale);
      QPainter painter(&screen);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, cursor->image);
    }
  }

  const double w = screen.width();
  const double h = screen.height();
  engine::Image composed =
      compositor_->render(engine::Image::fromQImage(screen), std::nullopt, {}, std::nullopt,
                          CameraSample{QPointF(w / 2, h / 2), 1, QPointF(0, 0), 0}, 1);
  if (composed.isNull()) return;
  if (bubble_) {
    engine::Image camera;
    {
      const std::scoped_lock guard(lock_);
      camera = webcam_;
    }
    if (!camera.isNull()) {
      const PlacedImage bubble = bubble_->render(camera);
      engine::compositeOver(bubble.image, composed, {.at = bubble.at});
    }
  }
  publish_(composed.qimage());
}

}  // namespace brimlet
