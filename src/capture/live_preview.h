#pragma once

// The picture of the picked source as the take will look after export,
// shown on the record page before a take. Main thread only; the engine of
// one configuration composes off the main thread and publishes here.

#include <QImage>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/picked_source.h"
#include "platform/async_task.h"

namespace brimlet {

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
  explicit LivePreview(QObject* parent = nullptr);
  ~LivePreview() override;

  const QImage& image() const { return image_; }
  double aspectRatio() const { return aspectRatio_; }

  // Clears the engine, its key and the picture at once; the old engine
  // stops in the background.
  void stop();
  // The same, returning once the old engine has stopped.
  Task<void> stopAndWait();

 signals:
  void imageChanged();
  void aspectRatioChanged();

 protected:
  void setImage(QImage image);
  void setAspectRatio(double ratio);
  // Stores the engine of a new configuration (and a new generation, so that
  // pictures of an older engine are dropped) and starts it.
  void startEngine(std::string key, std::shared_ptr<LivePreviewEngine> engine);
  const std::optional<std::string>& key() const { return key_; }
  std::uint64_t generation() const { return generation_; }
  // From the engine of `generation`, on any thread.
  std::function<void(QImage)> publisher(std::uint64_t generation);

 private:
  QImage image_;
  double aspectRatio_ = 16.0 / 9.0;
  std::shared_ptr<LivePreviewEngine> engine_;
  std::optional<std::string> key_;
  std::uint64_t generation_ = 0;
};

}  // namespace brimlet
