#include "ui/wide_button.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>

#include "ui/desktop_font.h"
#include "ui/hand_cursor.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

constexpr qreal cornerRadius = 10;
constexpr int sidePadding = 16;
constexpr int symbolSpacing = 6;
constexpr int trailingSpacing = 8;

struct KindColors {
  QColor foreground;
  QColor background;
  bool border;
};

KindColors colorsOf(WideButton::Kind kind, const QPalette& palette) {
  switch (kind) {
    case WideButton::Kind::record:
      return {Qt::white, systemRedColor(palette), false};
    case WideButton::Kind::stop:
      return {palette.color(QPalette::Window), palette.color(QPalette::WindowText), false};
    case WideButton::Kind::plain:
      return {palette.color(QPalette::WindowText), palette.color(QPalette::Window), true};
    case WideButton::Kind::primary:
      return {Qt::white, accentColor(palette), false};
  }
  return {};
}

}  // namespace

WideButton::WideButton(Kind kind, int height, bool wide, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), wide_(wide) {
  setFixedHeight(height);
  QFont label = font();
  label = desktopFont(label, labelPointSize(height));
  label.setWeight(QFont::DemiBold);
  setFont(label);
  setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::TabFocus);
  handCursor(this);
}

int WideButton::labelPointSize(double height) { return height >= 40 ? 14 : 13; }

void WideButton::setKind(Kind kind) {
  kind_ = kind;
  update();
}

void WideButton::setSymbol(std::string_view name) {
  symbol_ = std::string(name);
  updateGeometry();
  update();
}

void WideButton::setTrailingText(const QString& text) {
  trailing_ = text;
  updateGeometry();
  update();
}

QFont WideButton::trailingFont() const {
  QFont trailing = font();
  trailing = desktopFont(trailing, 12);
  trailing.setWeight(QFont::Medium);
  return trailing;
}

int WideButton::symbolSide() const { return QFontInfo(font()).pixelSize(); }

int WideButton::contentWidth() const {
  const QFontMetrics metrics(font());
  int width = metrics.horizontalAdvance(text());
  if (!symbol_.empty()) width += symbolSide() + (text().isEmpty() ? 0 : symbolSpacing);
  if (!trailing_.isEmpty()) {
    width += trailingSpacing + QFontMetrics(trailingFont()).horizontalAdvance(trailing_);
  }
  return width;
}

QSize WideButton::sizeHint() const {
  return {contentWidth() + (wide_ ? 0 : 2 * sidePadding), height()};
}

QSize WideButton::minimumSizeHint() const {
  return wide_ ? QSize(contentWidth(), height()) : sizeHint();
}

void WideButton::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void WideButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isDown() ? 0.8 : isEnabled() ? 1.0 : 0.5);
  // Colours of the active group: the dimming alone marks a disabled button.
  QPalette colours = palette();
  colours.setCurrentColorGroup(QPalette::Active);
  const KindColors kindColors = colorsOf(kind_, colours);

  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(shape, kindColors.background);
  if (kindColors.border) {
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                         cornerRadius - 0.5);
    painter.strokePath(inner, QPen(separatorColor(colours), 1));
  }

  if (kindColors.border) {
    paintFocusRing(painter, *this, rect().adjusted(1, 1, -1, -1));
  } else {
    paintFocusRingOnFill(painter, *this, QRectF(rect()), cornerRadius, kindColors.foreground);
  }

  const int symbolSide = this->symbolSide();
  int x = (width() - contentWidth()) / 2;
  if (!symbol_.empty()) {
    symbolIcon(symbol_, kindColors.foreground)
        .paint(&painter, QRect(x, (height() - symbolSide) / 2, symbolSide, symbolSide));
    x += symbolSide + (text().isEmpty() ? 0 : symbolSpacing);
  }
  painter.setPen(kindColors.foreground);
  painter.setFont(font());
  const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
  painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  x += textWidth;
  if (!trailing_.isEmpty()) {
    x += trailingSpacing;
    painter.setFont(trailingFont());
    painter.setOpacity(painter.opacity() * 0.7);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     trailing_);
  }
}

}  // namespace brimlet
