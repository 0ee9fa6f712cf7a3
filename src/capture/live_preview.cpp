#include "capture/live_preview.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include "capture/recording_finishing.h"

namespace brimlet {

Q_LOGGING_CATEGORY(previewLog, "preview")

LivePreview::LivePreview(QObject* parent) : QObject(parent) {}

LivePreview::~LivePreview() {
  // The engine may still be starting or stopping on a worker: it is shared
  // with that work and goes when it ends.
  if (auto engine = std::move(engine_)) {
    async_detail::waitingPool().start([engine] { engine->stop(); });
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
  if (engine) async_detail::waitingPool().start([engine] { engine->stop(); });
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
  return [weak, generation](QImage picture) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [weak, generation, picture = std::move(picture)]() mutable {
          // A picture of an engine that was stopped or replaced would bring
          // back the old source.
          if (!weak || weak->generation_ != generation || !weak->engine_) return;
          weak->setImage(std::move(picture));
        },
        Qt::QueuedConnection);
  };
}

}  // namespace brimlet
