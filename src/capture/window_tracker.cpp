#include "capture/window_tracker.h"

#include <chrono>
#include <cmath>

#include "platform/window_geometry.h"

namespace brimlet {

WindowTracker::WindowTracker(Lookup lookup, QObject* parent)
    : QObject(parent), lookup_(std::move(lookup)) {
  if (!lookup_) lookup_ = &WindowTracker::windowBounds;
  connect(&timer_, &QTimer::timeout, this, &WindowTracker::poll);
}

void WindowTracker::start(std::uint32_t windowID, std::function<void(const Rect&)> onChange,
                          double interval) {
  stop();
  windowID_ = windowID;
  lastFrame_.reset();
  onChange_ = std::move(onChange);
  poll();
  timer_.start(std::chrono::milliseconds(std::max<long>(1, std::lround(interval * 1000))));
}

void WindowTracker::stop() {
  timer_.stop();
  onChange_ = nullptr;
}

std::optional<Rect> WindowTracker::windowBounds(std::uint32_t windowID) {
  const std::optional<QRect> frame = platform::windowFrame(windowID);
  if (!frame) return std::nullopt;
  return Rect{static_cast<double>(frame->x()), static_cast<double>(frame->y()),
              static_cast<double>(frame->width()), static_cast<double>(frame->height())};
}

void WindowTracker::poll() {
  const std::optional<Rect> frame = lookup_(windowID_);
  if (!frame) return;  // the last frame stays, to compare a later reading with
  if (lastFrame_ == frame) return;
  lastFrame_ = frame;
  if (onChange_) onChange_(*frame);
}

}  // namespace brimlet
