#include "capture/display_bounds.h"

#include "capture/window_tracker.h"
#include "platform/shareable_content.h"

namespace brimlet {

namespace {

Rect rectOf(const QRect& frame) {
  return Rect{static_cast<double>(frame.x()), static_cast<double>(frame.y()),
              static_cast<double>(frame.width()), static_cast<double>(frame.height())};
}

}  // namespace

std::optional<Rect> activeDisplayBounds(std::uint32_t displayID) {
  const auto content = platform::shareableContent();
  if (!content) return std::nullopt;
  for (const auto& display : content->displays) {
    if (display.displayID == displayID) return rectOf(display.frame);
  }
  return std::nullopt;
}

std::optional<Rect> recordedWindowBounds(std::uint32_t windowID) {
  if (std::optional<Rect> bounds = WindowTracker::windowBounds(windowID)) return bounds;
  const auto content = platform::shareableContent();
  if (!content) return std::nullopt;
  for (const auto& window : content->windows) {
    if (window.windowID == windowID && !window.frame.isEmpty()) return rectOf(window.frame);
  }
  return std::nullopt;
}

}  // namespace brimlet
