#include "render/camera_transform.h"

#include <algorithm>

namespace brimlet {
namespace {

constexpr double kScreenInset = 2;

struct Range {
  double lower;
  double upper;
};

// Where the view's centre may go inside [minimum, maximum] with half-size h;
// the middle when the view is larger.
Range centreRange(double minimum, double maximum, double h) {
  const Range range{minimum + h, maximum - h};
  if (range.upper < range.lower) {
    const double middle = (minimum + maximum) / 2;
    return {middle, middle};
  }
  return range;
}

Range blend(Range world, Range inner, double t) {
  return {world.lower + t * (inner.lower - world.lower),
          world.upper + t * (inner.upper - world.upper)};
}

}  // namespace

QPointF sourceToCanvas(const FrameLayout& layout, QPointF source) {
  const QRectF& sr = layout.screenRect;
  // QRectF's bottom() is the larger y: the top edge on the canvas.
  return QPointF(sr.left() + source.x() * layout.screenScale,
                 sr.bottom() - source.y() * layout.screenScale);
}

QTransform cameraTransform(const FrameLayout& layout, const CameraSample& sample) {
  const QRectF& canvas = layout.canvas;
  const QRectF& sr = layout.screenRect;
  const double s = std::max(sample.scale, 1.0);

  const double fill = std::max(canvas.width() / sr.width(), canvas.height() / sr.height());
  double t = 1;
  if (fill > 1) {
    const double q = (s - 1) / (fill - 1);
    t = q <= 0 ? 0 : std::min(1.0, q);
  }

  const QRectF inner = sr.adjusted(kScreenInset, kScreenInset, -kScreenInset, -kScreenInset);
  const QRectF& world = layout.world;
  const double hw = canvas.width() / (2 * s);
  const double hh = canvas.height() / (2 * s);
  const Range xs = blend(centreRange(world.left(), world.right(), hw),
                         centreRange(inner.left(), inner.right(), hw), t);
  const Range ys = blend(centreRange(world.top(), world.bottom(), hh),
                         centreRange(inner.top(), inner.bottom(), hh), t);

  const QPointF p = sourceToCanvas(layout, sample.center);
  // The upper end wins when the two cross.
  const double x = std::min(std::max(p.x(), xs.lower), xs.upper);
  const double y = std::min(std::max(p.y(), ys.lower), ys.upper);
  return QTransform::fromTranslate(-x, -y) * QTransform::fromScale(s, s) *
         QTransform::fromTranslate(canvas.center().x(), canvas.center().y());
}

}  // namespace brimlet
