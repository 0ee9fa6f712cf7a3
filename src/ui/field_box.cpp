#include "ui/field_box.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/palette_colors.h"

namespace brimlet {

namespace {

constexpr qreal cornerRadius = 10;

QPainterPath boxShape(const QRectF& rect) {
  QPainterPath path;
  path.addRoundedRect(rect, cornerRadius, cornerRadius);
  return path;
}

}  // namespace

FieldBox::FieldBox(int height, QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  layout_->setContentsMargins(12, 0, 12, 0);
  layout_->setSpacing(8);
  layout_->setAlignment(Qt::AlignVCenter);
}

void FieldBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The border lies inside the shape, so the box is no larger than its frame.
  const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(separatorColor(palette()), 1));
  painter.setBrush(palette().color(QPalette::Window));
  painter.drawPath(boxShape(inner));
}

bool FieldBox::insideShape(const QPointF& point) const {
  return boxShape(QRectF(rect())).contains(point);
}

void FieldBox::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton && insideShape(event->position());
  if (pressed_) {
    event->accept();
  } else {
    QWidget::mousePressEvent(event);
  }
}

void FieldBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && insideShape(event->position());
  pressed_ = false;
  if (click) {
    event->accept();
    emit clicked();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace brimlet
