#pragma once

#include <cstdint>
#include <optional>

#include "model/rect.h"

namespace brimlet {

// The frame of an active display in global screen points; none when the
// desktop no longer lists it. Any thread; asks the display server.
std::optional<Rect> activeDisplayBounds(std::uint32_t displayID);

}  // namespace brimlet
