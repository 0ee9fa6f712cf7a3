#include "ui/elided_label.h"

#include <QPainter>

namespace brimlet {

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text(), mode_, width()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace brimlet
