#include "app/taskbar_presence.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/app_presence.h"
#include "platform/x11/x11_window_state.h"

namespace brimlet {

namespace {

// Windows that a taskbar lists: tool windows, menus, hints and the like it
// leaves out by itself.
bool listedInTaskbar(const QWidget& widget) {
  if (!widget.isWindow()) return false;
  const Qt::WindowType type = widget.windowType();
  return type == Qt::Window || type == Qt::Dialog;
}

}  // namespace

TaskbarPresence::TaskbarPresence(platform::DesktopAppPresence& presence, QObject* parent)
    : QObject(parent), presence_(presence) {
  connect(&presence_, &platform::DesktopAppPresence::activationPolicyChanged, this,
          &TaskbarPresence::applyToAll);
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->installEventFilter(this);
}

bool TaskbarPresence::skipsTaskbar() const {
  return presence_.activationPolicy() == platform::ActivationPolicy::accessory;
}

bool TaskbarPresence::eventFilter(QObject* watched, QEvent* event) {
  // The show event comes before the window is mapped, so the hint is read
  // with the map; a window manager forgets it when the window is hidden.
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (listedInTaskbar(*widget)) apply(*widget);
  }
  return QObject::eventFilter(watched, event);
}

void TaskbarPresence::apply(QWidget& window) const {
  window.winId();
  if (QWindow* handle = window.windowHandle()) platform::setSkipsTaskbar(*handle, skipsTaskbar());
}

void TaskbarPresence::applyToAll() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && listedInTaskbar(*window)) apply(*window);
  }
}

}  // namespace brimlet
