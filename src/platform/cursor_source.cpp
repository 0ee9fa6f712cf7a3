#include "platform/cursor_source.h"

#include "platform/desktop_session.h"
#include "platform/wayland/wayland_cursor_source.h"
#include "platform/x11/x11_cursor_source.h"

namespace brimlet::platform {

std::unique_ptr<CursorSource> makeDesktopCursorSource() {
  if (isWaylandSession()) return std::make_unique<wayland::WaylandCursorSource>();
  return x11::X11CursorSource::open();
}

}  // namespace brimlet::platform
