#include "capture/display_bounds.h"

#include "platform/shareable_content.h"

namespace brimlet {

std::optional<Rect> activeDisplayBounds(std::uint32_t displayID) {
  const auto content = platform::shareableContent();
  if (!content) return std::nullopt;
  for (const auto& display : content->displays) {
    if (display.displayID == displayID) {
      return Rect{static_cast<double>(display.frame.x()), static_cast<double>(display.frame.y()),
                  static_cast<double>(display.frame.width()),
                  static_cast<double>(display.frame.height())};
    }
  }
  return std::nullopt;
}

}  // namespace brimlet
