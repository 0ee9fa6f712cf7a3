#include "ui/plain_hand_button.h"

#include <QChildEvent>
#include <QPainter>
#include <QStyle>

#include "ui/hand_cursor.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {
constexpr int spacing = 6;
constexpr qreal pressedOpacity = 0.6;
}  // namespace

PlainHandButton::PlainHandButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  handCursor(this);
}

void PlainHandButton::setSymbol(std::string_view name) {
  symbol_ = std::string(name);
  symbolColor_.reset();
  updateGeometry();
  update();
}

void PlainHandButton::setSymbol(std::string_view name, const QColor& color) {
  symbol_ = std::string(name);
  symbolColor_ = color;
  updateGeometry();
  update();
}

void PlainHandButton::setSymbolSize(int size) {
  symbolSize_ = size;
  updateGeometry();
  update();
}

QSize PlainHandButton::sizeHint() const {
  if (layout() != nullptr) return QAbstractButton::sizeHint();
  int width = 0;
  int height = 0;
  if (!symbol_.empty()) {
    width = symbolSize_;
    height = symbolSize_;
  }
  if (!text().isEmpty()) {
    const QFontMetrics metrics(font());
    width += (width > 0 ? spacing : 0) + metrics.horizontalAdvance(text());
    height = std::max(height, metrics.height());
  }
  return {width, height};
}

void PlainHandButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(pressedOpacity);
  const QSize content = sizeHint();
  int x = (width() - content.width()) / 2;
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  if (!symbol_.empty()) {
    QIcon icon = symbolColor_ ? symbolIcon(symbol_, *symbolColor_) : themeSymbolIcon(symbol_);
    if (icon.isNull())
      icon = symbolIcon(symbol_, palette().color(QPalette::Active, QPalette::WindowText));
    const QRect box(x, (height() - symbolSize_) / 2, symbolSize_, symbolSize_);
    icon.paint(&painter, box, Qt::AlignCenter, mode);
    x += symbolSize_ + spacing;
  }
  if (!text().isEmpty()) {
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }
  paintFocusRing(painter, *this, rect());
}

void PlainHandButton::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void PlainHandButton::childEvent(QChildEvent* event) {
  if (event->added() && event->child()->isWidgetType()) {
    static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QAbstractButton::childEvent(event);
}

void PlainHandButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

}  // namespace brimlet
