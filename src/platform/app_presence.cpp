#include "platform/app_presence.h"

#include <QGuiApplication>
#include <QWindow>

namespace brimlet::platform {

DesktopAppPresence& DesktopAppPresence::shared() {
  static DesktopAppPresence* presence = new DesktopAppPresence();  // lives until exit
  return *presence;
}

bool DesktopAppPresence::anyWindowFullScreen() const {
  for (const QWindow* window : QGuiApplication::allWindows()) {
    if (window->isVisible() && (window->windowStates() & Qt::WindowFullScreen)) return true;
  }
  return false;
}

void DesktopAppPresence::setActivationPolicy(ActivationPolicy policy) {
  if (policy == policy_) return;
  policy_ = policy;
  emit activationPolicyChanged(policy);
}

void DesktopAppPresence::activate() {
  QWindow* target = QGuiApplication::focusWindow();
  if (target == nullptr) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->isVisible()) {
        target = window;
        break;
      }
    }
  }
  if (target != nullptr) {
    target->raise();
    target->requestActivate();
  }
}

}  // namespace brimlet::platform
