#include "editor-ui/inspector/picker_cell.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/hand_cursor.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

}  // namespace

PickerCell::PickerCell(double cornerRadius, QWidget* parent)
    : QAbstractButton(parent), cornerRadius_(cornerRadius) {
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  handCursor(this);
}

void PickerCell::setChosen(bool chosen) {
  setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
  if (chosen_ == chosen) return;
  chosen_ = chosen;
  update();
}

void PickerCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
  const QColor color =
      chosen_ ? accentColor(palette()) : withAlpha(palette().color(QPalette::WindowText), 0.12);
  painter.fillPath(path, isDown() ? withAlpha(color, color.alphaF() * 0.7) : color);
  paintFocusRing(painter, *this, rect());
}

void PickerCell::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void paintPickerTrack(QWidget* picker) {
  QPainter painter(picker);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(picker->rect()), 8, 8);
  painter.fillPath(path, withAlpha(picker->palette().color(QPalette::WindowText), 0.07));
}

}  // namespace brimlet
