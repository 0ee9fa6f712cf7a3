#pragma once

#include "render/engine/composite.h"
#include "render/engine/image.h"

#include <QPainterPath>
#include <QPointF>

// Generated pictures: gradients, masks of shapes and shadows. Shapes are QPainterPaths in the
// raster coordinates of the target; a result covering `area` holds at its pixel (0, 0) what lies
// at area.topLeft() in those coordinates.
namespace brimlet::engine {

// Fills `area` of `target` (replacing its pixels) with a linear gradient: `startColor` at `start`,
// `endColor` at `end`, mixed in between along the line through both and constant beyond either
// end. When both points coincide the area takes `startColor`.
void linearGradient(Image& target, QRect area, QPointF start, Color startColor, QPointF end,
                    Color endColor, Mixing mixing = Mixing::linearLight);

// Fills `area` of `target` with a radial gradient around `center`: `innerColor` up to
// `innerRadius`, `outerColor` from `outerRadius` on, mixed in between.
void radialGradient(Image& target, QRect area, QPointF center, double innerRadius, Color innerColor,
                    double outerRadius, Color outerColor, Mixing mixing = Mixing::linearLight);

// The antialiased coverage of `path` (filled by its own fill rule) over `area`. Null when the area
// is empty.
Mask pathMask(const QPainterPath& path, QRect area);

// The coverage of a rectangle with corners rounded by `radius` (clamped to half the shorter side).
Mask roundedRectMask(QRectF rect, double radius, QRect area);

// The shadow of `shape` over `area`: the shape filled with `color`, blurred by a Gaussian of
// `sigma` and moved by `offset`. Whatever the blur spreads into `area` is there, including from
// parts of the shape outside it.
Image shadow(const QPainterPath& shape, Color color, double sigma, QPointF offset, QRect area);

}  // namespace brimlet::engine
