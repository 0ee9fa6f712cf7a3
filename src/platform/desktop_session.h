#pragma once

// Which kind of desktop session the program runs in. Every desktop service
// (screen capture, cursor, input, the global hot key) picks its road from
// this one answer, taken from the environment at start-up.

namespace brimlet::platform {

enum class DesktopSessionKind { x11, wayland };

// Wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says "wayland";
// otherwise X11 (also when neither is set: the X11 services then report
// that no display can be reached).
DesktopSessionKind desktopSessionKind();

inline bool isWaylandSession() { return desktopSessionKind() == DesktopSessionKind::wayland; }

}  // namespace brimlet::platform
