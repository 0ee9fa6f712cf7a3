#include "capture/live_preview.h"
#include "base/main_thread.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include "capture/desktop_preview_engine.h"
#include "capture/recording_finishing.h"

namespace brimlet {

Q_LOGGING_CATEGORY(previewLog, "brimlet.preview")

LivePreview::LivePreview(EngineFactory makeEngine, QObject* parent)
    : QObject(parent), makeEngine_(std::move(makeEngine)) {
  if (!makeEngine_) makeEngine_ = desktopEngines(nullptr);
}

LivePreview::EngineFactory LivePreview::desktopEngines(
    std::shared_ptr<platform::CameraSystem> cameras) {
  return [cameras = std::move(cameras)](const Configuration& configuration,
                                        std::function<void(QImage)> publish) {
    return std::make_shared<DesktopPreviewEngine>(
        PreviewDesktop::system(cameras), configuration.source, configuration.settings,
        std::move(publish), configuration.cameraID, configuration.webcamStyle);
  };
}

std::string LivePreview::configurationKey(const PickedSource& source,
                                          const std::optional<std::string>& cameraID,
                                          OutputFormat format, const FrameStyle& frame,
                                          const WebcamStyle& webcam) {
  const std::string pieces[] = {
      source.title,
      std::to_string(source.source.windowID.value_or(0)),
      std::to_string(source.source.displayID.value_or(0)),
      cameraID.value_or(""),
      std::string(enumName(format)),
      writeJson(frame.toJson(), JsonStyle::compact),
      writeJson(webcam.toJson(), JsonStyle::compact),
  };
  std::string key = pieces[0];
  for (std::size_t i = 1; i < std::size(pieces); ++i) key += "|" + pieces[i];
  return key;
}

RenderSettings LivePreview::previewSettings(
    OutputFormat format, const FrameStyle& frame,
    const std::optional<std::filesystem::path>& imageFolder) {
  RenderSettings settings = RenderSettings::forFormat(format, false);
  settings.applyFrameStyle(frame, imageFolder);
  settings.hidesCursor = true;
  return settings;
}

void LivePreview::update(const PickedSource& source, const std::optional<std::string>& cameraID,
                         OutputFormat format, const FrameStyle& frame, const WebcamStyle& webcam,
                         const std::optional<std::filesystem::path>& imageFolder) {
  BRIMLET_ASSERT_MAIN_THREAD();
  std::string key = configurationKey(source, cameraID, format, frame, webcam);
  if (key_ == key) return;
  stop();
  Configuration configuration{source, cameraID, previewSettings(format, frame, imageFolder),
                              webcam};
  setAspectRatio(static_cast<double>(configuration.settings.outputWidth) /
                 static_cast<double>(configuration.settings.outputHeight));
  startEngine(std::move(key), makeEngine_(configuration, publisher(generation_)));
}

LivePreview::~LivePreview() {
  // The engine may still be starting or stopping on a worker: it is shared
  // with that work and goes when it ends.
  if (auto engine = std::move(engine_)) {
    workPool(WorkPoolName::waiting).start([engine](std::stop_token) { engine->stop(); });
  }
}

void LivePreview::setImage(QImage image) {
  if (image.isNull() && image_.isNull()) return;
  if (!image.isNull() && !image_.isNull() && image == image_) return;
  image_ = std::move(image);
  emit imageChanged();
}

void LivePreview::setAspectRatio(double ratio) {
  if (ratio == aspectRatio_) return;
  aspectRatio_ = ratio;
  emit aspectRatioChanged();
}

void LivePreview::stop() {
  auto engine = std::move(engine_);
  engine_.reset();
  key_.reset();
  ++generation_;
  setImage({});
  if (engine) workPool(WorkPoolName::waiting).start([engine](std::stop_token) { engine->stop(); });
}

Task<void> LivePreview::stopAndWait() {
  auto engine = std::move(engine_);
  engine_.reset();
  key_.reset();
  ++generation_;
  setImage({});
  if (!engine) co_return;
  auto stopping = inBackground(this, [engine] { engine->stop(); });
  co_await stopping;
}

void LivePreview::startEngine(std::string key, std::shared_ptr<LivePreviewEngine> engine) {
  key_ = std::move(key);
  engine_ = engine;
  auto run = [](LivePreview* self, std::shared_ptr<LivePreviewEngine> started) -> Task<void> {
    try {
      auto starting = inBackground(self, [started] { started->start(); });
      co_await starting;
    } catch (...) {
      qCInfo(previewLog, "Live preview failed: %s", describe(std::current_exception()).c_str());
    }
  };
  run(this, std::move(engine));
}

std::function<void(QImage)> LivePreview::publisher(std::uint64_t generation) {
  QPointer<LivePreview> weak(this);
  return [weak, generation, slot = waitingPicture_](QImage picture) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !slot->put({std::move(picture), generation})) return;
    QMetaObject::invokeMethod(
        app,
        [weak, slot] {
          std::optional<std::pair<QImage, std::uint64_t>> waiting = slot->take();
          // A picture of an engine that was stopped or replaced would bring
          // back the old source.
          if (!waiting || !weak || weak->generation_ != waiting->second || !weak->engine_) return;
          weak->setImage(std::move(waiting->first));
        },
        Qt::QueuedConnection);
  };
}

}  // namespace brimlet
