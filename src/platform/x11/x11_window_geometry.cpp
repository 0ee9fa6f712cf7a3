#include <memory>
#include <mutex>

#include "base/published_pointer.h"
#include "platform/desktop_session.h"
#include "platform/window_geometry.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform {

namespace {

// One connection for every caller: xcb serialises the requests of several
// threads itself. A connection that broke (the server went away) is
// replaced; a caller still using it holds it until its call ends.
std::shared_ptr<x11::Connected> sharedConnection() {
  static std::mutex lock;  // guards `current`
  static std::shared_ptr<x11::Connected> current;
  const std::scoped_lock guard(lock);
  if (current && xcb_connection_has_error(current->connection.get())) current.reset();
  if (!current) {
    if (std::optional<x11::Connected> connected = x11::connectToDisplay()) {
      current = std::make_shared<x11::Connected>(std::move(*connected));
    }
  }
  return current;
}

}  // namespace

std::optional<QRect> windowFrame(std::uint32_t windowID) {
  // A Wayland client cannot learn where a window is; Xwayland knows only
  // its own windows, whose numbers mean nothing to the screen stream.
  if (isWaylandSession()) return std::nullopt;
  const std::shared_ptr<x11::Connected> connected = sharedConnection();
  if (!connected) return std::nullopt;
  xcb_connection_t* c = connected->connection.get();
  const auto geometryCookie = xcb_get_geometry(c, windowID);
  const auto originCookie = xcb_translate_coordinates(c, windowID, connected->root, 0, 0);
  const auto geometry = x11::reply(c, geometryCookie, xcb_get_geometry_reply);
  const auto origin = x11::reply(c, originCookie, xcb_translate_coordinates_reply);
  if (!geometry || !origin) return std::nullopt;
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<QPoint> pointerPosition() {
  if (isWaylandSession()) {
    const std::optional<QPointF> at = publishedPointerPosition();
    if (!at) return std::nullopt;
    return at->toPoint();
  }
  const std::shared_ptr<x11::Connected> connected = sharedConnection();
  if (!connected) return std::nullopt;
  xcb_connection_t* c = connected->connection.get();
  const auto pointer =
      x11::reply(c, xcb_query_pointer(c, connected->root), xcb_query_pointer_reply);
  if (!pointer) return std::nullopt;
  return QPoint(pointer->root_x, pointer->root_y);
}

}  // namespace brimlet::platform
