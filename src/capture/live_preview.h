#pragma once

// The picture of the picked source as the take will look after export,
// shown on the record page before a take. Main thread only; the engine of
// one configuration composes off the main thread and publishes here.

#include <QImage>
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async_task.h"
#include "base/latest_slot.h"
#include "capture/picked_source.h"
#include "model/frame_style.h"
#include "model/output_format.h"
#include "model/webcam_style.h"
#include "render/render_settings.h"

namespace brimlet {

namespace platform {
class CameraSystem;
}

// The capture and composition of one preview configuration.
class LivePreviewEngine {
 public:
  virtual ~LivePreviewEngine() = default;
  // Starts capturing; pictures then go to the publish callback the engine
  // was made with, on a thread of its own. Blocking; throws the capture's
  // error. A source that is gone starts nothing and throws nothing.
  virtual void start() = 0;
  // Stops capturing; no picture is published once it returns. Blocking;
  // never throws; harmless when not started or already stopped, and also
  // while start() runs on another thread (that start then keeps nothing).
  virtual void stop() = 0;
};

class LivePreview : public QObject {
  Q_OBJECT

 public:
  // One preview configuration, as an engine is made for it.
  struct Configuration {
    PickedSource source;
    std::optional<std::string> cameraID;
    RenderSettings settings;
    WebcamStyle webcamStyle;
  };
  // Makes the engine of a configuration, which publishes through `publish`.
  using EngineFactory = std::function<std::shared_ptr<LivePreviewEngine>(
      const Configuration& configuration, std::function<void(QImage)> publish)>;

  // `makeEngine` empty: the desktop's engine, without a camera.
  explicit LivePreview(EngineFactory makeEngine = {}, QObject* parent = nullptr);
  // The desktop's engines, with the program's camera system for the
  // webcam bubble.
  static EngineFactory desktopEngines(std::shared_ptr<platform::CameraSystem> cameras);
  ~LivePreview() override;

  const QImage& image() const { return image_; }
  double aspectRatio() const { return aspectRatio_; }
  // Pictures an engine published that a newer one replaced before the main
  // thread showed them.
  std::int64_t picturesReplaced() const { return waitingPicture_->replaced(); }

  // Restarts the preview for this configuration unless it is the one shown
  // (the image folder aside: it is no part of the configuration's key).
  void update(const PickedSource& source, const std::optional<std::string>& cameraID,
              OutputFormat format, const FrameStyle& frame, const WebcamStyle& webcam,
              const std::optional<std::filesystem::path>& imageFolder);

  // Title, window id, display id, camera id, format and both styles, joined
  // by "|"; the styles in a form that names every field.
  static std::string configurationKey(const PickedSource& source,
                                      const std::optional<std::string>& cameraID,
                                      OutputFormat format, const FrameStyle& frame,
                                      const WebcamStyle& webcam);
  // The render settings of a preview: the format's, without high-quality
  // scaling, with the frame style and without the drawn cursor.
  static RenderSettings previewSettings(OutputFormat format, const FrameStyle& frame,
                                        const std::optional<std::filesystem::path>& imageFolder);

  // Clears the engine, its key and the picture at once; the old engine
  // stops in the background.
  void stop();
  // The same, returning once the old engine has stopped.
  Task<void> stopAndWait();

 signals:
  void imageChanged();
  void aspectRatioChanged();

 private:
  void setImage(QImage image);
  void setAspectRatio(double ratio);
  // Stores the engine of a new configuration and starts it; its pictures
  // count while generation_ stays what it was when the engine was made.
  void startEngine(std::string key, std::shared_ptr<LivePreviewEngine> engine);
  // For the engine of `generation`; any thread may call it.
  std::function<void(QImage)> publisher(std::uint64_t generation);

  EngineFactory makeEngine_;
  QImage image_;
  double aspectRatio_ = 16.0 / 9.0;
  std::shared_ptr<LivePreviewEngine> engine_;
  std::optional<std::string> key_;
  std::uint64_t generation_ = 0;
  // The picture waiting for the main thread: at most one, the newest.
  std::shared_ptr<LatestSlot<std::pair<QImage, std::uint64_t>>> waitingPicture_ =
      std::make_shared<LatestSlot<std::pair<QImage, std::uint64_t>>>();
};

}  // namespace brimlet
