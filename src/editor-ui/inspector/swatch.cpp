#include "editor-ui/inspector/swatch.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {
constexpr qreal ringWidth = 2;
}  // namespace

Swatch::Swatch(QBrush fill, const QString& name, QWidget* parent)
    : QAbstractButton(parent), fill_(std::move(fill)), name_(name) {
  setAccessibleName(name);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  handCursor(this);
  hoverHint(this, name);
}

void Swatch::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  update();
}

void Swatch::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void Swatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.7);
  const QRectF tile = QRectF(rect()).adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth);
  QPainterPath path;
  path.addRoundedRect(tile, 7, 7);
  painter.fillPath(path, fill_);
  painter.setPen(QPen(separatorColor(palette()), 1));
  painter.drawPath(path);
  if (selected_) {
    QPainterPath ring;
    const QRectF outer =
        QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    ring.addRoundedRect(outer, 9, 9);
    painter.setPen(QPen(accentColor(palette()), ringWidth));
    painter.drawPath(ring);
  }
  paintFocusRing(painter, *this, rect());
}

}  // namespace brimlet
