#include "editor-ui/round_symbol_button.h"

#include <QPainter>

#include "ui/hand_cursor.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"
#include "ui/symbols.h"

namespace brimlet {

RoundSymbolButton::RoundSymbolButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(sizeHint());
  setFocusPolicy(Qt::TabFocus);
  handCursor(this);
}

void RoundSymbolButton::setSymbol(std::string_view name) {
  if (symbol_ == name) return;
  symbol_ = std::string(name);
  update();
}

void RoundSymbolButton::setSymbolSize(int size) {
  symbolSize_ = size;
  update();
}

void RoundSymbolButton::setQuietWhenOff(bool quiet) {
  quietWhenOff_ = quiet;
  update();
}

bool RoundSymbolButton::hitButton(const QPoint& pos) const {
  const QPointF offset = QPointF(pos) - QRectF(rect()).center();
  const double radius = diameter / 2.0;
  return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void RoundSymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  const bool on = isCheckable() && isChecked();
  QColor fill = colors.color(QPalette::Window);
  QColor ring = separatorColor(colors);
  QColor symbolColor = colors.color(QPalette::WindowText);
  if (on) {
    fill = accentColor(colors);
    ring = Qt::transparent;
    symbolColor = Qt::white;
  } else if (quietWhenOff_) {
    symbolColor = secondaryTextColor(colors);
  }
  if (!isEnabled()) symbolColor.setAlphaF(symbolColor.alphaF() * 0.5);
  if (isDown()) painter.setOpacity(0.8);

  const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(circle);
  if (ring.alpha() > 0) {
    painter.setPen(QPen(ring, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const QIcon icon = symbolIcon(symbol_, symbolColor);
  const QRect iconRect(0, 0, symbolSize_, symbolSize_);
  icon.paint(&painter, iconRect.translated(rect().center() - iconRect.center()));
  paintFocusRing(painter, *this, rect());
}

void RoundSymbolButton::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

}  // namespace brimlet
