#include "platform/desktop_session.h"

#include <QString>
#include <QtGlobal>

namespace brimlet::platform {

DesktopSessionKind desktopSessionKind() {
  if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return DesktopSessionKind::wayland;
  }
  return DesktopSessionKind::x11;
}

}  // namespace brimlet::platform
