#pragma once

// Follows the recorded window's place on the desktop while a take runs and
// reports every change. Tracking runs on the main thread; windowBounds()
// on any thread.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/rect.h"

namespace brimlet {

class WindowTracker : public QObject {
  Q_OBJECT

 public:
  // How a window's frame is found: the desktop's lookup when empty.
  using Lookup = std::function<std::optional<Rect>(std::uint32_t)>;

  explicit WindowTracker(Lookup lookup = {}, QObject* parent = nullptr);

  // Forgets the last frame, polls once at once, then every `interval`
  // seconds until stop().
  void start(std::uint32_t windowID, std::function<void(const Rect&)> onChange, double interval);
  void stop();

  // The window's client area in global screen points; none when it is gone.
  static std::optional<Rect> windowBounds(std::uint32_t windowID);

  // The next poll reports the frame found then, also when unchanged.
  void forgetLastFrame() { lastFrame_.reset(); }

  void poll();

 private:
  Lookup lookup_;
  QTimer timer_;
  std::uint32_t windowID_ = 0;
  std::optional<Rect> lastFrame_;
  std::function<void(const Rect&)> onChange_;
};

}  // namespace brimlet
