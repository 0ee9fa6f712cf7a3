// One output frame. Rather than composing the whole picture and then moving it by the camera,
// every layer is resampled once, straight from its own pixels to the output through the combined
// placement and camera transform, and only the pixels a layer can show are drawn: the background
// around the screen, the screen inside it, and the antialiased border and rounded corners where
// the two meet.

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "render/engine/blur.h"
#include "render/engine/composite.h"
#include "render/engine/paint.h"
#include "render/engine/resample.h"
#include "render/frame_compositor.h"

namespace brimlet {
namespace {

// The output raster rectangle (origin top-left, y downwards) of a canvas rectangle after the
// camera, which only scales and moves.
QRectF toRaster(const QTransform& camera, const QRectF& canvasRect, const QRectF& canvas) {
  const QPointF a = camera.map(canvasRect.topLeft());
  const QPointF b = camera.map(canvasRect.bottomRight());
  const double top = canvas.bottom() - std::max(a.y(), b.y());
  const double bottom = canvas.bottom() - std::min(a.y(), b.y());
  return QRectF(std::min(a.x(), b.x()) - canvas.left(), top, std::abs(b.x() - a.x()), bottom - top);
}

// The mapping that makes an image of `size` fill `rect` of the target.
engine::AxisMap fillMap(const QRectF& rect, QSize size) {
  return {rect.width() / size.width(), rect.height() / size.height(), rect.left(), rect.top()};
}

// The whole pixels fully inside `rect`.
QRect innerPixels(const QRectF& rect) {
  const auto left = static_cast<int>(std::ceil(rect.left() - 1e-9));
  const auto top = static_cast<int>(std::ceil(rect.top() - 1e-9));
  const auto right = static_cast<int>(std::floor(rect.right() + 1e-9));
  const auto bottom = static_cast<int>(std::floor(rect.bottom() + 1e-9));
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

bool isWhole(double v) { return v == std::floor(v); }

// Resamples `source` through `map` into `area` of `target`; a map that only moves by whole
// pixels is a plain copy.
void drawScaled(const engine::Image& source, engine::Image& target, const engine::AxisMap& map,
                QRect area, engine::Filter filter, engine::Edge edge) {
  area &= target.rect();
  if (area.isEmpty()) return;
  if (map.scaleX == 1 && map.scaleY == 1 && isWhole(map.offsetX) && isWhole(map.offsetY)) {
    const QPoint shift(static_cast<int>(map.offsetX), static_cast<int>(map.offsetY));
    engine::copyInto(engine::crop(source, area.translated(-shift), edge), target, area.topLeft());
    return;
  }
  engine::resample(source, target, map, area, filter, edge);
}

// Resamples a small picture to where it lands and lays it over the target, smeared along
// `blur` (raster radians, output pixels) when given.
void drawSprite(engine::Image& target, const QRectF& rect, const Sprite& sprite,
                const std::optional<DirectionalBlur>& blur) {
  if (sprite.image.isNull() || rect.isEmpty() || !(sprite.opacity > 0)) return;
  const int pad = blur ? static_cast<int>(std::ceil(blur->radius)) + 2 : 1;
  // Cut to the target before rounding to whole pixels: a pointer read from the events can lie
  // anywhere, even beyond what an int holds, or be no number at all.
  const QRectF reach = QRectF(target.rect()).adjusted(-pad, -pad, pad, pad);
  if (!(rect.left() < reach.right() && rect.right() > reach.left() && rect.top() < reach.bottom() &&
        rect.bottom() > reach.top())) {
    return;
  }
  const QRect area = (rect & reach).toAlignedRect().adjusted(-pad, -pad, pad, pad) & target.rect();
  if (area.isEmpty()) return;
  engine::Image layer(area.size());
  engine::resample(sprite.image, layer,
                   fillMap(rect.translated(-area.topLeft()), sprite.image.size()), layer.rect(),
                   engine::Filter::linear, engine::Edge::transparent);
  if (blur) layer = engine::motionBlur(layer, blur->radius, blur->angle, engine::Edge::transparent);
  engine::compositeOver(layer, target, {.at = area.topLeft(), .opacity = sprite.opacity});
}

}  // namespace

void FrameCompositor::drawPicture(engine::Image& target, QPoint origin, const QTransform& camera,
                                  const engine::Image& screen, double zoom) const {
  const QRectF& canvas = layout_.canvas;
  const QRectF screenRect = toRaster(camera, layout_.screenRect, canvas).translated(-origin);
  const engine::AxisMap backgroundMap = fillMap(
      toRaster(camera, QRectF(backgroundRect_), canvas).translated(-origin), background_.size());
  const QRect all = target.rect();
  const auto drawBackground = [&](engine::Image& into, QPoint at, QRect area) {
    engine::AxisMap map = backgroundMap;
    map.offsetX -= at.x();
    map.offsetY -= at.y();
    drawScaled(background_, into, map, area, engine::Filter::linear, engine::Edge::transparent);
  };
  if (screen.isNull()) {
    drawBackground(target, {}, all);
    return;
  }

  const double radius = cornerRadius_ * zoom;
  const int corner = static_cast<int>(std::ceil(radius)) + 1;
  const QRect outer = screenRect.toAlignedRect() & all;
  QRect inner = innerPixels(screenRect);
  const bool hasCore = inner.width() > 2 * corner && inner.height() > 2 * corner;

  // Where the screen and the background meet: the rounded corners and the partly covered pixels
  // along the edges. Elsewhere each pixel shows one of the two alone.
  std::vector<QRect> seams;
  if (hasCore) {
    const int l = inner.left(), t = inner.top();
    const int r = inner.right() + 1, b = inner.bottom() + 1;
    const int ol = outer.left(), ot = outer.top(), orr = outer.right() + 1, ob = outer.bottom() + 1;
    seams = {QRect(QPoint(ol, ot), QPoint(l + corner - 1, t + corner - 1)),
             QRect(QPoint(r - corner, ot), QPoint(orr - 1, t + corner - 1)),
             QRect(QPoint(ol, b - corner), QPoint(l + corner - 1, ob - 1)),
             QRect(QPoint(r - corner, b - corner), QPoint(orr - 1, ob - 1)),
             QRect(QPoint(l + corner, ot), QPoint(r - corner - 1, t - 1)),
             QRect(QPoint(l + corner, b), QPoint(r - corner - 1, ob - 1)),
             QRect(QPoint(ol, t + corner), QPoint(l - 1, b - corner - 1)),
             QRect(QPoint(r, t + corner), QPoint(orr - 1, b - corner - 1))};
    // The background around the core, corners included.
    const int bandTop = t + corner, bandBottom = b - corner;
    drawBackground(target, {},
                   QRect(QPoint(all.left(), all.top()), QPoint(all.right(), bandTop - 1)));
    drawBackground(target, {}, QRect(QPoint(all.left(), bandBottom), all.bottomRight()));
    drawBackground(target, {},
                   QRect(QPoint(all.left(), bandTop), QPoint(l + corner - 1, bandBottom - 1)));
    drawBackground(target, {},
                   QRect(QPoint(r - corner, bandTop), QPoint(all.right(), bandBottom - 1)));
  } else {
    seams = {outer};
    drawBackground(target, {}, all);
  }
  std::vector<std::pair<QRect, engine::Image>> seamBackgrounds;
  for (const QRect& seam : seams) {
    const QRect area = seam & all;
    if (!area.isEmpty()) seamBackgrounds.emplace_back(area, engine::crop(target, area));
  }

  // The screen: one resampling pass to its size on the output, with the Lanczos filter only
  // where it shrinks.
  const double factor = layout_.screenRect.width() / screen.width() * zoom;
  const auto filter = settings_.highQualityScaling && factor < 0.98 ? engine::Filter::lanczos3
                                                                    : engine::Filter::linear;
  drawScaled(screen, target, fillMap(screenRect, screen.size()), outer, filter,
             engine::Edge::clamp);

  for (auto& [area, piece] : seamBackgrounds) {
    const engine::Image screenPart = engine::crop(target, area);
    const engine::Mask mask = engine::roundedRectMask(screenRect.translated(-area.topLeft()),
                                                      radius, QRect(QPoint(), area.size()));
    engine::compositeOver(screenPart, piece, {.mask = &mask});
    engine::copyInto(piece, target, area.topLeft());
  }
}

engine::Image FrameCompositor::render(const engine::Image& screen,
                                      std::optional<std::int64_t> cursorId,
                                      const std::vector<ClickRipple>& ripples,
                                      const std::optional<CameraSample>& previous,
                                      const CameraSample& current, double cursorOpacity) const {
  const QRectF& canvas = layout_.canvas;
  const QTransform camera = cameraTransform(current);
  const double zoom = camera.m11();
  const CameraBlur blur = previous ? cameraBlur(*previous, current) : CameraBlur{};
  const QRect output(0, 0, static_cast<int>(canvas.width()), static_cast<int>(canvas.height()));

  // With a camera blur the frame is drawn with a margin, so that the blur smears in what lies
  // just outside the output rather than its repeated edge.
  QRect drawn = output;
  if (blur.any()) {
    const int pad = static_cast<int>(std::ceil(blurCap())) + 2;
    const QRect world = innerPixels(toRaster(camera, QRectF(backgroundRect_), canvas));
    drawn = (output.adjusted(-pad, -pad, pad, pad) & world) | output;
  }
  const QPoint origin = drawn.topLeft();
  // drawPicture covers every pixel: the background around the screen's core, the screen over its
  // whole rectangle, the seams between them.
  engine::Image frame = engine::Image::uninitialized(drawn.size());
  drawPicture(frame, origin, camera, screen, zoom);

  const auto place = [&](const QRectF& rect) {
    return toRaster(camera, rect, canvas).translated(-origin);
  };
  if (!settings_.hidesCursor) {
    for (const Sprite& ripple : rippleSprites(ripples)) {
      drawSprite(frame, place(ripple.rect), ripple, std::nullopt);
    }
    if (auto highlight = pressHighlight(current, cursorOpacity)) {
      drawSprite(frame, place(highlight->rect), *highlight, std::nullopt);
    }
    if (cursorOpacity > 0) {
      if (auto cursor = drawCursor(cursorId, current)) {
        cursor->opacity = std::min(cursorOpacity, 1.0);
        std::optional<DirectionalBlur> smear;
        if (previous) smear = cursorMotionBlur(*previous, current);
        // The smear is in picture pixels; the camera enlarges it, and raster y runs downwards.
        if (smear) smear = DirectionalBlur{smear->radius * zoom, -smear->angle};
        drawSprite(frame, place(cursor->rect), *cursor, smear);
      }
    }
  }

  if (!blur.any()) return frame;
  if (blur.motion) {
    frame =
        engine::motionBlur(frame, blur.motion->radius, -blur.motion->angle, engine::Edge::clamp);
  }
  if (blur.zoomAmount) {
    const QPointF centre(blur.zoomCenter.x() - canvas.left() - origin.x(),
                         canvas.bottom() - blur.zoomCenter.y() - origin.y());
    frame = engine::zoomBlur(frame, centre, *blur.zoomAmount, engine::Edge::clamp);
  }
  if (drawn == output) return frame;
  return engine::crop(frame, output.translated(-origin));
}

}  // namespace brimlet
