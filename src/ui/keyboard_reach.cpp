#include "ui/keyboard_reach.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>
#include <algorithm>

namespace brimlet {

void paintFocusRing(QPainter& painter, const QWidget& widget, const QRect& area) {
  if (!widget.hasFocus()) return;
  QStyleOptionFocusRect option;
  option.initFrom(&widget);
  option.rect = area;
  option.backgroundColor = widget.palette().color(widget.backgroundRole());
  painter.save();
  painter.setOpacity(1);
  widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
  painter.restore();
}

void paintFocusRingOnFill(QPainter& painter, const QWidget& widget, const QRectF& shape,
                          double cornerRadius, const QColor& ink) {
  if (!widget.hasFocus()) return;
  QStyleOption option;
  option.initFrom(&widget);
  if (!(option.state & QStyle::State_KeyboardFocusChange)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(1);
  QColor line = ink;
  line.setAlphaF(0.85f);
  painter.setPen(QPen(line, 2));
  painter.setBrush(Qt::NoBrush);
  const QRectF ring = shape.adjusted(3, 3, -3, -3);
  const double radius = std::max(0.0, cornerRadius - 3);
  painter.drawRoundedRect(ring, radius, radius);
  painter.restore();
}

bool clickOnReturn(QAbstractButton& button, const QKeyEvent& event) {
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
  if (event.modifiers() & ~Qt::KeypadModifier) return false;
  button.animateClick();
  return true;
}

void orderTabsByReading(const std::vector<QWidget*>& areas) {
  std::vector<QWidget*> chain;
  for (QWidget* area : areas) {
    if (area == nullptr) continue;
    std::vector<std::pair<QPoint, QWidget*>> controls;
    for (QWidget* widget : area->findChildren<QWidget*>()) {
      if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(area) ||
          widget->focusProxy() != nullptr) {
        continue;
      }
      // The middle of its left edge: a tall control beside short ones reads
      // with the line it is centred on.
      controls.emplace_back(widget->mapTo(area, QPoint(0, widget->height() / 2)), widget);
    }
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto& a, const auto& b) { return a.first.y() < b.first.y(); });
    // Controls within a few pixels of a line's first one are on that line.
    for (auto line = controls.begin(); line != controls.end();) {
      auto end = std::find_if(line, controls.end(), [&](const auto& control) {
        return control.first.y() - line->first.y() > 4;
      });
      std::stable_sort(line, end,
                       [](const auto& a, const auto& b) { return a.first.x() < b.first.x(); });
      line = end;
    }
    for (const auto& control : controls) chain.push_back(control.second);
  }
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

ReadingTabOrder::ReadingTabOrder(std::vector<QWidget*> areas, const std::vector<QWidget*>& watched,
                                 QObject* parent)
    : QObject(parent), areas_(areas.begin(), areas.end()) {
  for (QWidget* widget : watched) widget->installEventFilter(this);
  queue();
}

void ReadingTabOrder::queue() {
  if (queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        queued_ = false;
        std::vector<QWidget*> areas;
        for (const QPointer<QWidget>& area : areas_) areas.push_back(area.data());
        orderTabsByReading(areas);
      },
      Qt::QueuedConnection);
}

bool ReadingTabOrder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) queue();
  return QObject::eventFilter(watched, event);
}

}  // namespace brimlet
