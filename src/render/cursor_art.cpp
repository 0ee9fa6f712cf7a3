#include "render/cursor_art.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

namespace brimlet {
namespace {

constexpr int kSide = 256;
constexpr int kPolygonWidth = 154;
constexpr double kTipInset = 12.8;
constexpr double kUnit = 230.4;
constexpr double kOutlineWidth = 25.6;
constexpr double kPolygonPoints = 220.0 / 9.0;
constexpr double kCircleAlpha = 0.75;
constexpr double kCircleInset = 0.06;
constexpr double kCirclePoints = 18;
constexpr double kRingAlpha = 0.9;
constexpr double kRingInset = 8.96;
constexpr double kRingWidth = 17.92;

QColor qcolor(const RGBColor& c, double alpha = 1) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                          static_cast<float>(c.blue), static_cast<float>(alpha));
}

// A transparent bitmap ready for drawing; none when its pixels cannot be allocated.
std::optional<engine::Image> blank(int width, int height) {
  engine::Image image(width, height);
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace

const std::vector<QPointF>& CursorArt::arrowOutline() {
  static const std::vector<QPointF> points{{0, 0},       {0, 0.74},   {0.18, 0.58}, {0.3, 0.86},
                                           {0.42, 0.81}, {0.3, 0.54}, {0.52, 0.54}};
  return points;
}

const std::vector<QPointF>& CursorArt::windowsArrowOutline() {
  static const std::vector<QPointF> points{{0, 0},       {0, 0.8},    {0.17, 0.64}, {0.27, 0.92},
                                           {0.37, 0.88}, {0.27, 0.6}, {0.5, 0.6}};
  return points;
}

std::optional<CursorArt::Shape> CursorArt::shape(const CursorStyle& style) {
  switch (style.kind) {
    case CursorStyle::Kind::recorded:
      return std::nullopt;
    case CursorStyle::Kind::arrow:
      return polygonShape(arrowOutline(), style.color.value_or(parseHexColor("#000000")));
    case CursorStyle::Kind::windowsArrow:
      return polygonShape(windowsArrowOutline(), style.color.value_or(parseHexColor("#FFFFFF")));
    case CursorStyle::Kind::circle: {
      auto image = disc(style.color.value_or(parseHexColor("#FF9F0A")), kCircleAlpha, kCircleInset);
      if (!image) return std::nullopt;
      return Shape{std::move(*image), QPointF(kSide / 2.0, kSide / 2.0), kCirclePoints};
    }
  }
  return std::nullopt;
}

std::optional<CursorArt::Shape> CursorArt::polygonShape(const std::vector<QPointF>& unitPoints,
                                                        const RGBColor& fill) {
  auto image = blank(kPolygonWidth, kSide);
  if (!image) return std::nullopt;

  // The bitmap is drawn in raster coordinates: the tip lies 12.8 pixels from the top-left corner.
  QPolygonF polygon;
  for (const QPointF& p : unitPoints) {
    polygon << QPointF(kTipInset + kUnit * p.x(), kTipInset + kUnit * p.y());
  }
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  path.setFillRule(Qt::WindingFill);

  const double luminance = 0.2126 * fill.red + 0.7152 * fill.green + 0.0722 * fill.blue;
  const QColor outline = luminance > 0.5 ? QColor(0, 0, 0) : QColor(255, 255, 255);

  QPainter painter(&image->qimage());
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(outline, kOutlineWidth);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.strokePath(path, pen);
  painter.fillPath(path, qcolor(fill));
  painter.end();

  return Shape{std::move(*image), QPointF(kTipInset, kTipInset), kPolygonPoints};
}

std::optional<engine::Image> CursorArt::disc(const RGBColor& color, double alpha, double inset) {
  auto image = blank(kSide, kSide);
  if (!image) return std::nullopt;
  QPainter painter(&image->qimage());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (inset > 0) {
    painter.setBrush(QColor::fromRgbF(1, 1, 1, static_cast<float>(kRingAlpha)));
    painter.drawEllipse(QRectF(0, 0, kSide, kSide));
  }
  // The inner disc replaces the white below it rather than mixing with it.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setBrush(qcolor(color, alpha));
  const double d = inset * kSide;
  painter.drawEllipse(QRectF(d, d, kSide - 2 * d, kSide - 2 * d));
  painter.end();
  return image;
}

std::optional<engine::Image> CursorArt::ring(const RGBColor& color) {
  auto image = blank(kSide, kSide);
  if (!image) return std::nullopt;
  QPainter painter(&image->qimage());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(qcolor(color), kRingWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(
      QRectF(kRingInset, kRingInset, kSide - 2 * kRingInset, kSide - 2 * kRingInset));
  painter.end();
  return image;
}

}  // namespace brimlet
