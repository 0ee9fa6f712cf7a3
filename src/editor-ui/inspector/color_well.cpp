#include "editor-ui/inspector/color_well.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "editor/preview_model.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"

namespace brimlet {

std::optional<RGBColor> rgbColorFromColor(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QColor rgb = color.toRgb();
  return RGBColor(rgb.red() / 255.0, rgb.green() / 255.0, rgb.blue() / 255.0);
}

QColor qColorFromRGB(const RGBColor& color) {
  return QColor::fromRgbF(static_cast<float>(std::clamp(color.red, 0.0, 1.0)),
                          static_cast<float>(std::clamp(color.green, 0.0, 1.0)),
                          static_cast<float>(std::clamp(color.blue, 0.0, 1.0)));
}

ColorWell::ColorWell(const QString& title, PreviewModel& model, QWidget* parent)
    : QAbstractButton(parent), model_(model) {
  setAccessibleName(title);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  handCursor(this);
  hoverHint(this, title);
  connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
}

ColorWell::~ColorWell() { delete dialog_; }

void ColorWell::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  update();
}

void ColorWell::openDialog() {
  model_.flushPendingChanges();
  if (dialog_) {
    dialog_->raise();
    dialog_->activateWindow();
    return;
  }
  const QColor opening = color_;
  dialog_ = new QColorDialog(opening, window());
  dialog_->setWindowTitle(accessibleName());
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  pickedSinceOpening_ = false;
  connect(dialog_, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
    if (!color.isValid()) return;
    pickedSinceOpening_ = true;
    emit colorPicked(color);
  });
  // A dialog closed without a pick reports nothing: the well may show a colour that the edit
  // leaves unset, and must not store it.
  connect(dialog_, &QDialog::rejected, this, [this, opening] {
    if (pickedSinceOpening_) emit colorPicked(opening);
  });
  connect(dialog_, &QColorDialog::colorSelected, this, [this](const QColor& color) {
    if (color.isValid()) emit colorPicked(color);
  });
  dialog_->open();
}

void ColorWell::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void ColorWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.7);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outer;
  outer.addRoundedRect(frame, 5, 5);
  painter.fillPath(outer, palette().color(QPalette::Button));
  painter.setPen(QPen(separatorColor(palette()), 1));
  painter.drawPath(outer);
  QPainterPath inner;
  inner.addRoundedRect(frame.adjusted(3, 3, -3, -3), 3, 3);
  painter.fillPath(inner, color_.isValid() ? color_ : Qt::black);
  paintFocusRing(painter, *this, rect());
}

}  // namespace brimlet
