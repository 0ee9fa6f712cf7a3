#pragma once

// The pointer's picture on Wayland: what the cursor metadata of a running
// cast said last. Desktops whose portal offers no metadata give none.

#include "platform/cursor_source.h"

namespace brimlet::platform::wayland {

class WaylandCursorSource final : public CursorSource {
 public:
  std::optional<CursorImage> currentCursor() override;
};

}  // namespace brimlet::platform::wayland
