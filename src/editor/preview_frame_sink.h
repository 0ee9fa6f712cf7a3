#pragma once

#include <QImage>
#include <QSize>
#include <chrono>
#include <functional>
#include <mutex>

namespace brimlet {

// A composed preview frame as it reaches the view.
struct PreviewFrame {
  QImage image;
  // The frame's composition (output) time in seconds.
  double time = 0;
  // When the frame was due on screen: its moment on the playback clock, or when a seek or a
  // redraw asked for it.
  std::chrono::steady_clock::time_point due;
};

// Where a player's frames go: the editor's player view, a test's callback, the benchmark's
// widget.
class PreviewFrameSink {
 public:
  virtual ~PreviewFrameSink() = default;
  // The view's size in device pixels (its size times its device pixel ratio); empty draws at the
  // output size. Any thread.
  virtual QSize pixelSize() const = 0;
  // Shows a frame. Main thread.
  virtual void present(const PreviewFrame& frame) = 0;
};

// A sink that hands every frame to a function.
class CallbackFrameSink : public PreviewFrameSink {
 public:
  explicit CallbackFrameSink(std::function<void(const PreviewFrame&)> present,
                             QSize pixelSize = QSize())
      : present_(std::move(present)), size_(pixelSize) {}

  QSize pixelSize() const override {
    std::lock_guard lock(mutex_);
    return size_;
  }
  void setPixelSize(QSize size) {
    std::lock_guard lock(mutex_);
    size_ = size;
  }
  void present(const PreviewFrame& frame) override {
    if (present_) present_(frame);
  }

 private:
  std::function<void(const PreviewFrame&)> present_;
  mutable std::mutex mutex_;  // guards size_
  QSize size_;
};

}  // namespace brimlet
