#pragma once

#include <cstdint>
#include <optional>

#include "model/rect.h"

namespace brimlet {

// The frame of an active display in global screen points; none when the
// desktop no longer lists it. Any thread; asks the display server.
std::optional<Rect> activeDisplayBounds(std::uint32_t displayID);

// The frame of a window to record, in global screen points: where the
// desktop says it is, else as it lists it for sharing (on Wayland, where no
// client learns where a window is, the listing holds the shared window with
// the size its cast gives); none when neither knows it. Any thread.
std::optional<Rect> recordedWindowBounds(std::uint32_t windowID);

}  // namespace brimlet
