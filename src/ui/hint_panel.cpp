#include "ui/hint_panel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

#include "ui/desktop_font.h"

namespace brimlet {

namespace {

constexpr int paddingX = 11;
constexpr int paddingY = 6;
constexpr int margin = 4;  // transparent, around the bubble
constexpr qreal cornerRadius = 7;

// Each line at its natural width, left-aligned; nothing is wrapped.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs;

// The available area of the first screen whose geometry holds `point`, its
// right and bottom edges excluded; empty at the origin when none does.
QRectF visibleAreaAt(QPointF point) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRectF frame = screen->geometry();
    if (point.x() >= frame.left() && point.x() < frame.left() + frame.width() &&
        point.y() >= frame.top() && point.y() < frame.top() + frame.height()) {
      return screen->availableGeometry();
    }
  }
  return {};
}

}  // namespace

QPointF hintPlacement(QPointF pointer, QSizeF size, QRectF visible) {
  const qreal w = size.width();
  const qreal h = size.height();
  qreal x = pointer.x() - w * 0.5;
  qreal y = pointer.y() - 18 - h;
  if (x <= visible.left() + 4) x = visible.left() + 4;
  if (visible.left() + visible.width() - w - 4 < x) x = visible.left() + visible.width() - w - 4;
  if (y < visible.top()) y = pointer.y() + 22;
  return {x, y};
}

HintPanel::HintPanel()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFont(desktopFont(13, QFont::Medium));
}

namespace {
HintPanel* sharedPanel = nullptr;
}

HintPanel& HintPanel::shared() {
  if (sharedPanel == nullptr) sharedPanel = new HintPanel();
  return *sharedPanel;
}

void HintPanel::hideShared() {
  if (sharedPanel != nullptr) sharedPanel->hide();
}

QSize HintPanel::bubbleSize(const QString& text) const {
  const QFontMetrics metrics(font());
  // Large enough never to wrap; the lines set the size.
  const QRect unbounded(0, 0, 1 << 20, 1 << 20);
  const QSize lines = metrics.boundingRect(unbounded, textFlags, text).size();
  return {lines.width() + 2 * (paddingX + margin),
          std::max(lines.height(), metrics.height()) + 2 * (paddingY + margin)};
}

void HintPanel::showText(const QString& text) { showText(text, QCursor::pos()); }

void HintPanel::showText(const QString& text, QPointF pointer) {
  text_ = text;
  const QSize size = bubbleSize(text);
  const QPointF place = hintPlacement(pointer, size, visibleAreaAt(pointer));
  setGeometry(QRect(place.toPoint(), size));
  // Without a compositing manager the transparent margin would show as
  // black: the window keeps only the bubble's shape.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(margin, margin, -margin, -margin), cornerRadius,
                       cornerRadius);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
  update();
  show();
  raise();
}

void HintPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bubble = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
  QPainterPath shape;
  shape.addRoundedRect(bubble, cornerRadius, cornerRadius);
  painter.fillPath(shape, QColor(0, 0, 0, qRound(0.85 * 255)));
  QPainterPath inner;
  inner.addRoundedRect(bubble.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                       cornerRadius - 0.5);
  painter.strokePath(inner, QPen(QColor(255, 255, 255, qRound(0.12 * 255)), 1));
  painter.setPen(Qt::white);
  painter.drawText(bubble.adjusted(paddingX, paddingY, -paddingX, -paddingY), textFlags, text_);
}

}  // namespace brimlet
