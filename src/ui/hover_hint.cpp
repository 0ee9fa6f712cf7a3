#include "ui/hover_hint.h"

#include <QCursor>
#include <QEvent>
#include <QWidget>

#include "ui/hint_panel.h"

namespace brimlet {

HoverHint::HoverHint(QWidget* widget, QString text)
    : QObject(widget), widget_(widget), text_(std::move(text)) {
  pending_.setSingleShot(true);
  // A coarse timer may fire a little early.
  pending_.setTimerType(Qt::PreciseTimer);
  pending_.setInterval(delayMs);
  connect(&pending_, &QTimer::timeout, this, [this] {
    // A control that moved away under a resting pointer (a row added above
    // it, a closed dialog) gets no leave event: its hint would come up over
    // whatever is under the pointer now.
    if (widget_->isVisible() && !widget_->rect().contains(widget_->mapFromGlobal(QCursor::pos()))) {
      return;
    }
    HintPanel::shared().showText(text_);
  });
  widget->setAttribute(Qt::WA_Hover);
  widget->installEventFilter(this);
}

// Destroyed with its widget, which disappears: as on hiding, the bubble
// goes, whichever control's hint it shows.
HoverHint::~HoverHint() { hide(); }

void HoverHint::hoverChanged(bool hovering) {
  pending_.stop();
  if (hovering && !text_.isEmpty()) {
    pending_.start();
    return;
  }
  HintPanel::hideShared();
}

void HoverHint::hide() {
  pending_.stop();
  HintPanel::hideShared();
}

bool HoverHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::Enter:
      hoverChanged(true);
      break;
    case QEvent::Leave:
      hoverChanged(false);
      break;
    case QEvent::Hide:
      hide();
      break;
    default:
      break;
  }
  return false;
}

HoverHint* hoverHint(QWidget* widget, const QString& text) {
  if (auto* hint = widget->findChild<HoverHint*>(QString(), Qt::FindDirectChildrenOnly)) {
    hint->setText(text);
    return hint;
  }
  return new HoverHint(widget, text);
}

}  // namespace brimlet
