#pragma once

#include <QRectF>
#include <optional>

#include "model/webcam_style.h"
#include "render/engine/image.h"
#include "render/placed_image.h"
#include "render/render_settings.h"

namespace brimlet {

// The camera picture in a corner of the output, cut to a circle, squircle or rounded square,
// over a soft shadow. Immutable once built; any thread may render through it, several at once.
struct WebcamBubble {
  // The bubble's square in output pixels, origin bottom-left, y upwards; whole pixels.
  QRectF rect;
  // The square in raster coordinates of the output frame.
  QRect rasterRect;
  // Coverage of the shape over `rasterRect`.
  engine::Mask mask;
  // The shape's blurred, shifted shadow; may be null when the look casts none.
  PlacedImage shadow;
  bool highQualityScaling = true;

  // None when the look is hidden.
  static std::optional<WebcamBubble> make(const WebcamStyle& style, const RenderSettings& settings);

  // The filled superellipse |x/a|^n + |y/b|^n = 1 over a rectangle of `size` (rounded to whole
  // pixels); none when a side is 0 or less.
  static std::optional<engine::Mask> shapeMask(QSizeF size, double exponent);

  // The camera frame filling the square by its shorter side, centred and cut to the shape, over
  // the shadow; not mirrored and not faded. Null input gives the shadow alone.
  PlacedImage render(const engine::Image& camera) const;
};

}  // namespace brimlet
