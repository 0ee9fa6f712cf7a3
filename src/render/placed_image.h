#pragma once

#include <QPoint>
#include <QRect>

#include "render/engine/image.h"

namespace brimlet {

// A picture laid on the output frame: `at` is the output pixel under its top-left pixel, in
// raster coordinates (origin at the frame's top-left corner, y downwards).
struct PlacedImage {
  engine::Image image;
  QPoint at;

  QRect rect() const { return QRect(at, image.size()); }
  bool operator==(const PlacedImage&) const = default;
};

// The raster rectangle of a canvas rectangle (origin bottom-left, y upwards) on an output frame
// `canvasHeight` pixels high.
inline QRectF canvasToRaster(const QRectF& canvasRect, double canvasHeight) {
  return QRectF(canvasRect.x(), canvasHeight - canvasRect.y() - canvasRect.height(),
                canvasRect.width(), canvasRect.height());
}

}  // namespace brimlet
