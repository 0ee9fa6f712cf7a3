#include "render/webcam_bubble.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/engine/blur.h"
#include "render/engine/composite.h"
#include "render/engine/paint.h"
#include "render/engine/resample.h"

namespace brimlet {
namespace {

constexpr double kSquircleExponent = 5;

QPainterPath roundedSquare(double side, double radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
  return path;
}

QPainterPath superellipse(int w, int h, double exponent) {
  const double a = w / 2.0, b = h / 2.0, e = 2 / exponent;
  QPolygonF polygon;
  polygon << QPointF(2 * a, b);
  for (int i = 1; i <= 360; ++i) {
    const double theta = i / 360.0 * 2 * std::numbers::pi;
    const double c = std::cos(theta), s = std::sin(theta);
    polygon << QPointF(a + a * std::copysign(std::pow(std::abs(c), e), c),
                       b + b * std::copysign(std::pow(std::abs(s), e), s));
  }
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  path.setFillRule(Qt::WindingFill);
  return path;
}

}  // namespace

std::optional<engine::Mask> WebcamBubble::shapeMask(QSizeF size, double exponent) {
  const auto w = static_cast<int>(std::lround(size.width()));
  const auto h = static_cast<int>(std::lround(size.height()));
  if (w <= 0 || h <= 0) return std::nullopt;
  engine::Mask mask = engine::pathMask(superellipse(w, h, exponent), QRect(0, 0, w, h));
  if (mask.isNull()) return std::nullopt;
  return mask;
}

std::optional<WebcamBubble> WebcamBubble::make(const WebcamStyle& style,
                                               const RenderSettings& settings) {
  if (style.hidden) return std::nullopt;
  const auto width = static_cast<double>(settings.outputWidth);
  const auto height = static_cast<double>(settings.outputHeight);
  const double k = std::min(width, height) / 1080;
  const double side = std::round(std::min(width, height) * std::clamp(style.size, 0.1, 0.5));
  const double margin = std::round(settings.webcamMargin * k);

  QPointF origin;
  switch (style.corner) {
    case WebcamStyle::Corner::topLeft:
      origin = {margin, height - margin - side};
      break;
    case WebcamStyle::Corner::topRight:
      origin = {width - margin - side, height - margin - side};
      break;
    case WebcamStyle::Corner::bottomLeft:
      origin = {margin, margin};
      break;
    case WebcamStyle::Corner::bottomRight:
      origin = {width - margin - side, margin};
      break;
  }

  WebcamBubble bubble;
  bubble.rect = QRectF(origin, QSizeF(side, side));
  bubble.rasterRect = canvasToRaster(bubble.rect, height).toRect();
  bubble.highQualityScaling = settings.highQualityScaling;

  // The shape in the square's own pixels.
  std::optional<QPainterPath> shape;
  if (style.shape == WebcamStyle::Shape::squircle) {
    if (auto mask = shapeMask(bubble.rect.size(), kSquircleExponent)) {
      bubble.mask = std::move(*mask);
      shape = superellipse(bubble.mask.width(), bubble.mask.height(), kSquircleExponent);
    }
  }
  if (!shape) {
    const double f =
        style.shape == WebcamStyle::Shape::circle ? 0.5 : std::clamp(style.cornerRadius, 0.0, 0.5);
    const auto radius = static_cast<double>(static_cast<float>(f * side));
    shape = roundedSquare(side, radius);
    bubble.mask = engine::pathMask(*shape, QRect(QPoint(0, 0), bubble.rasterRect.size()));
  }

  if (settings.shadowOpacity > 0 && !bubble.mask.isNull()) {
    const double sigma = settings.shadowRadius * k * 0.5;
    // Downwards on the output, so along +y in raster coordinates.
    const double offset = settings.shadowOffset * k;
    const int spread = engine::blurMargin(sigma);
    const int down = static_cast<int>(std::ceil(std::max(0.0, offset)));
    const int up = static_cast<int>(std::ceil(std::max(0.0, -offset)));
    const QRect area(-spread, -spread - up, bubble.rasterRect.width() + 2 * spread,
                     bubble.rasterRect.height() + 2 * spread + up + down);
    bubble.shadow.image =
        engine::shadow(*shape, {0, 0, 0, settings.shadowOpacity}, sigma, QPointF(0, offset), area);
    bubble.shadow.at = bubble.rasterRect.topLeft() + area.topLeft();
  }
  return bubble;
}

PlacedImage WebcamBubble::render(const engine::Image& camera) const {
  PlacedImage out;
  if (shadow.image.isNull()) {
    out.image = engine::Image(rasterRect.size());
    out.at = rasterRect.topLeft();
  } else {
    out = shadow;
  }
  if (camera.isNull() || mask.isNull()) return out;

  // One pass scales, centres and cuts: the shorter side fills the square.
  const double side = rasterRect.width();
  const double s = side / std::min(camera.width(), camera.height());
  const bool lanczos = highQualityScaling && s < 0.98;
  engine::Image square(rasterRect.size());
  const engine::AxisMap map{s, s, (side - camera.width() * s) / 2,
                            (rasterRect.height() - camera.height() * s) / 2};
  engine::resample(camera, square, map, square.rect(),
                   lanczos ? engine::Filter::lanczos3 : engine::Filter::linear);
  const engine::Image cut = engine::masked(square, mask);
  engine::compositeOver(cut, out.image, {.at = rasterRect.topLeft() - out.at});
  return out;
}

}  // namespace brimlet
