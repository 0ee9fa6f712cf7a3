#pragma once

// Window-manager hints of the application's own windows on X11 (the
// extended window-manager hints of freedesktop.org). Each does nothing when
// the application does not run on an X server. Main thread only: they use
// Qt's own connection.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWindow;

namespace brimlet::platform {

// Keeps `window` out of the taskbar and the pager, or lets it back in.
// Written on the window itself while it is not mapped (the window manager
// reads it at the next map; call it before every show, since a window
// manager drops the hints of a hidden window), and asked of the window
// manager while it is mapped.
void setSkipsTaskbar(QWindow& window, bool skip);

// Shows `window` on every virtual desktop: sticky, and on desktop
// 0xFFFFFFFF. Same timing as setSkipsTaskbar.
void setOnAllDesktops(QWindow& window);

// Whether the desktop blends a translucent window with what lies beneath
// it: on X11 only while a compositing manager runs (it holds the screen's
// _NET_WM_CM_S selection); elsewhere (Wayland, offscreen) always.
bool blendsTranslucentWindows();

// The atom names of the window's _NET_WM_STATE as the server holds them
// now; empty outside X11.
std::vector<std::string> netWmStateNames(QWindow& window);
// The window's _NET_WM_DESKTOP; none when unset or outside X11.
std::optional<std::uint32_t> netWmDesktop(QWindow& window);

}  // namespace brimlet::platform
