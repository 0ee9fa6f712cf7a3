#pragma once

#include <QRectF>
#include <QSizeF>

namespace brimlet {

struct RenderSettings;

// Where the screen image sits on the output canvas and how much of the source
// the output shows at no zoom. Canvas rectangles are in output pixels with the
// origin at the bottom left; sizes of the source are in its pixels.
struct FrameLayout {
  QRectF canvas;
  // The whole screen image, in whole pixels; wider than the canvas (negative
  // x) when the format fills the height with a wider source.
  QRectF screenRect;
  // Output pixels per source pixel.
  double screenScale = 1;
  // The canvas joined with the screen rectangle widened by the margin on the
  // left and right: how far the camera may look.
  QRectF world;
  QSizeF visibleSize;
  // The padding margin in source pixels.
  double margin = 0;

  FrameLayout() = default;
  // Throws InvalidRecordingError (render/recording_checks.h) unless both sides
  // of `sourceSize` are positive and finite.
  FrameLayout(const RenderSettings& settings, QSizeF sourceSize);

  bool operator==(const FrameLayout&) const = default;
};

}  // namespace brimlet
