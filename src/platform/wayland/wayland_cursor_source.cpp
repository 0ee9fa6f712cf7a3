#include "platform/wayland/wayland_cursor_source.h"

#include "platform/wayland/screen_cast.h"

namespace brimlet::platform::wayland {

std::optional<CursorImage> WaylandCursorSource::currentCursor() {
  return ScreenCasts::shared().cursorImage();
}

}  // namespace brimlet::platform::wayland
