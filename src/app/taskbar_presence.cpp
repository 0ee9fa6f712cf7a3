#include "app/taskbar_presence.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/app_presence.h"
#include "platform/x11/x11_window_state.h"

namespace brimlet {

TaskbarPresence::TaskbarPresence(platform::DesktopAppPresence& presence, QObject* parent)
    : QObject(parent), presence_(presence) {
  connect(&presence_, &platform::DesktopAppPresence::activationPolicyChanged, this,
          &TaskbarPresence::applyToAll);
}

bool TaskbarPresence::skipsTaskbar() const {
  return presence_.activationPolicy() == platform::ActivationPolicy::accessory;
}

void TaskbarPresence::watch(QWidget* window) {
  if (window == nullptr) return;
  std::erase_if(windows_, [](const QPointer<QWidget>& known) { return known == nullptr; });
  windows_.emplace_back(window);
  window->installEventFilter(this);
  if (window->isVisible()) apply(*window);
}

bool TaskbarPresence::eventFilter(QObject* watched, QEvent* event) {
  // The show event comes before the window is mapped, so the hint is read
  // with the map; a window manager forgets it when the window is hidden.
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* window = static_cast<QWidget*>(watched);
    if (window->isWindow()) apply(*window);
  }
  return QObject::eventFilter(watched, event);
}

void TaskbarPresence::apply(QWidget& window) const {
  window.winId();
  if (QWindow* handle = window.windowHandle()) platform::setSkipsTaskbar(*handle, skipsTaskbar());
}

void TaskbarPresence::applyToAll() {
  for (const QPointer<QWidget>& window : windows_) {
    if (window != nullptr && window->isVisible()) apply(*window);
  }
}

}  // namespace brimlet
