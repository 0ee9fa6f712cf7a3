#include "ui/hand_cursor.h"

#include <QEvent>
#include <QWidget>

namespace brimlet {

HandCursor::HandCursor(QWidget* widget) : QObject(widget), widget_(widget) {
  widget->installEventFilter(this);
  apply();
}

bool HandCursor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == QEvent::EnabledChange) apply();
  return false;
}

void HandCursor::apply() {
  if (widget_->isEnabled()) {
    widget_->setCursor(Qt::PointingHandCursor);
  } else {
    widget_->unsetCursor();
  }
}

void handCursor(QWidget* widget) {
  if (widget->findChild<HandCursor*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
  new HandCursor(widget);
}

}  // namespace brimlet
