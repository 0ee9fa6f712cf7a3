#pragma once

#include <QRect>
#include <cstdint>
#include <optional>

namespace brimlet::platform {

// The client area of a top-level window in global screen points from the
// desktop's top left (the area a window capture records, without the
// frame a window manager draws around it); none when the window is gone or
// no display server answers, and always on Wayland, where clients cannot
// learn it. Any thread; blocks for one round trip.
std::optional<QRect> windowFrame(std::uint32_t windowID);

// Where the pointer is, in global screen points from the desktop's top left;
// none when no display server answers. On Wayland the position the screen
// stream published last (published_pointer.h). Any thread; one round trip.
std::optional<QPoint> pointerPosition();

}  // namespace brimlet::platform
