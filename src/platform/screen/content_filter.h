#pragma once

#include <cstdint>

namespace brimlet::platform {

// What a capture stream of one take shows: one display or one window, as the
// source picker chose it. Every stream of the take (screen, system sound,
// live preview) is made from the same filter.
//
// On X11 a display is a RandR monitor, named by the id of its first output
// (an XID that stays the same while the server runs); a window is the
// top-level client window's XID. The recorded picture of a window is its
// client area, without the decorations of the window manager.
struct ContentFilter {
  enum class Style { none, display, window };

  Style style = Style::none;
  std::uint32_t displayID = 0;  // display style only
  std::uint32_t windowID = 0;   // window style only
  // Pixels per point of the content when it was picked (1 on X11).
  double pointPixelScale = 1;
  // Display style on X11: this process's own windows (the recording panel,
  // a main window on its way out, menus and hints) are painted out of the
  // picture from what lies beneath them. Off they show as they are, which
  // the capture benchmark measures the cost against.
  bool keepsOwnWindowsOut = true;

  bool operator==(const ContentFilter&) const = default;
};

}  // namespace brimlet::platform
