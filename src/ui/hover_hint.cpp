#include "ui/hover_hint.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QPointer>
#include <QWidget>
#include <set>

#include "ui/hint_panel.h"

namespace brimlet {

namespace {

// Every hint of the process, for the pop-ups to cancel. Main thread.
std::set<HoverHint*>& allHints() {
  static std::set<HoverHint*> hints;
  return hints;
}

// A menu, a combo box's list or another pop-up that opens takes the bubble
// away, and every showing still pending: it would otherwise stay over (or
// come up over) the menu its control opened, since the control gets no
// leave event while the pop-up holds the pointer.
class PopupWatch : public QObject {
 public:
  using QObject::QObject;

  static void ensure() {
    static QPointer<PopupWatch> watch;
    if (watch != nullptr || QCoreApplication::instance() == nullptr) return;
    watch = new PopupWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
      for (HoverHint* hint : allHints()) hint->cancel();
      HintPanel::hideShared();
    }
    return false;
  }
};

// A pop-up other than the control's own window is open.
bool popupCovers(const QWidget* widget) {
  const QWidget* popup = QApplication::activePopupWidget();
  return popup != nullptr && popup != widget->window();
}

}  // namespace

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
    if (popupCovers(widget_)) return;
    HintPanel::shared().showText(text_);
  });
  widget->setAttribute(Qt::WA_Hover);
  widget->installEventFilter(this);
  allHints().insert(this);
  PopupWatch::ensure();
}

// Destroyed with its widget, which disappears: as on hiding, the bubble
// goes, whichever control's hint it shows.
HoverHint::~HoverHint() {
  allHints().erase(this);
  hide();
}

void HoverHint::cancel() { pending_.stop(); }

void HoverHint::hoverChanged(bool hovering) {
  pending_.stop();
  if (hovering && !text_.isEmpty()) {
    pending_.start();
    return;
  }
  HintPanel::hideShared();
}

void HoverHint::setTextAt(std::function<QString(QPoint)> textAt) {
  textAt_ = std::move(textAt);
  if (textAt_ && widget_->underMouse()) pointerMoved(widget_->mapFromGlobal(QCursor::pos()));
}

void HoverHint::pointerMoved(QPoint position) {
  QString text = textAt_(position);
  if (text == text_) return;
  text_ = std::move(text);
  hoverChanged(false);
  hoverChanged(true);
}

void HoverHint::hide() {
  pending_.stop();
  HintPanel::hideShared();
}

bool HoverHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::Enter:
      if (textAt_) text_ = textAt_(widget_->mapFromGlobal(QCursor::pos()));
      hoverChanged(true);
      break;
    case QEvent::HoverMove:
      if (textAt_) pointerMoved(static_cast<QHoverEvent*>(event)->position().toPoint());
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

QString hoverHintText(const QWidget* widget) {
  const auto* hint = widget->findChild<HoverHint*>(QString(), Qt::FindDirectChildrenOnly);
  return hint != nullptr ? hint->text() : QString();
}

}  // namespace brimlet
