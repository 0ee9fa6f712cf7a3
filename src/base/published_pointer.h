#pragma once

// Where the pointer is on a desktop that tells it only along with the
// screen stream. On Wayland no client may ask where the pointer is: the
// ScreenCast stream's cursor metadata carries its position, and the stream
// that reads it publishes each position here, in global screen points from
// the desktop's top left. The input monitor, the pointer query of
// window_geometry.h and anything else that needs the position read the
// latest one. Any thread.

#include <QPointF>
#include <optional>

namespace brimlet {

void publishPointerPosition(QPointF at);
// The stream ended: no position is known until the next one is published.
void forgetPointerPosition();
// The position published last; none before the first or after forgetting.
std::optional<QPointF> publishedPointerPosition();

}  // namespace brimlet
