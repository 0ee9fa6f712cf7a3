#pragma once

// XFixes tells every change of the cursor with an event, so a poll reads the
// cursor's pixels again only after one arrived.

#include "platform/cursor_source.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform::x11 {

class X11CursorSource final : public CursorSource {
 public:
  // Empty when the display has no XFixes.
  static std::unique_ptr<X11CursorSource> open();

  std::optional<CursorImage> currentCursor() override;

 private:
  X11CursorSource() = default;

  XcbConnection connection_;
  std::uint8_t firstXfixesEvent_ = 0;
  std::optional<CursorImage> cached_;
};

}  // namespace brimlet::platform::x11
