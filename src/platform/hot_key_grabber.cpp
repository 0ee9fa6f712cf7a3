#include "platform/hot_key_grabber.h"

#include <QDBusConnection>

#include "platform/desktop_session.h"
#include "platform/portal/portal_hot_key_grabber.h"
#include "platform/x11/x11_hot_key_grabber.h"

namespace brimlet::platform {

std::unique_ptr<HotKeyGrabber> makeHotKeyGrabber() {
  // An X server that serves Wayland clients (Xwayland) sees keys only while
  // one of its own windows has the focus, so a grab there is no global key.
  if (isWaylandSession()) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    return std::make_unique<PortalHotKeyGrabber>(bus);
  }
  auto grabber = std::make_unique<X11HotKeyGrabber>();
  if (!grabber->isConnected()) return nullptr;
  return grabber;
}

}  // namespace brimlet::platform
