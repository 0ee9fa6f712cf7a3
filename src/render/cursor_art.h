#pragma once

#include <QPointF>
#include <optional>
#include <vector>

#include "model/cursor_style.h"
#include "model/rgb_color.h"
#include "render/engine/image.h"

namespace brimlet {

// The small pictures laid over the screen image: drawn cursors, the click ring and the press
// disc. Each is drawn once, when a compositor is built, 256 pixels high; frames only scale and
// move it. Needs a QGuiApplication (fonts are not used, but QPainter is). Any thread may call.
class CursorArt {
 public:
  CursorArt() = delete;

  struct Shape {
    engine::Image image;
    // In image pixels from the top-left corner, y downwards; it lies on the cursor position.
    QPointF hotSpot;
    // The height in screen points at which the whole image shows at cursor scale 1.
    double points = 0;
    bool operator==(const Shape&) const = default;
  };

  // Outline points with the tip at the origin, x to the right, y downwards, one unit 22 points.
  static const std::vector<QPointF>& arrowOutline();
  static const std::vector<QPointF>& windowsArrowOutline();

  // The drawn cursor of a look; none for the recorded cursor, or when no bitmap can be made.
  static std::optional<Shape> shape(const CursorStyle& style);

  // The outline filled with an opaque colour, with a contrasting outline 12.8 pixels wide; the
  // image is 154 x 256 pixels with the tip at (12.8, 12.8).
  static std::optional<Shape> polygonShape(const std::vector<QPointF>& unitPoints,
                                           const RGBColor& fill);

  // A 256 x 256 disc of the colour at `alpha`, inset by `inset` x 256 pixels; a positive inset
  // leaves a white ring at alpha 0.9 around it.
  static std::optional<engine::Image> disc(const RGBColor& color, double alpha, double inset);

  // A 256 x 256 opaque ring 17.92 pixels wide whose outer edge touches the image's edges.
  static std::optional<engine::Image> ring(const RGBColor& color);
};

}  // namespace brimlet
