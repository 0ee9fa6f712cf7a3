#include "editor-ui/busy_indicator.h"

#include <QPainter>

namespace brimlet {

namespace {
constexpr int spokes = 12;
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
  setFixedSize(sizeHint());
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % spokes;
    update();
  });
}

void BusyIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.stop();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  const QColor base = palette().color(QPalette::WindowText);
  const double radius = std::min(width(), height()) / 2.0;
  for (int i = 0; i < spokes; ++i) {
    // The spoke at the current step is the strongest; the others fade behind it.
    const int age = (step_ - i + spokes) % spokes;
    QColor color = base;
    color.setAlphaF(1.0 - 0.85 * age / (spokes - 1));
    QPen pen(color, radius * 0.16, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.save();
    painter.rotate(360.0 * i / spokes);
    painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
    painter.restore();
  }
}

}  // namespace brimlet
