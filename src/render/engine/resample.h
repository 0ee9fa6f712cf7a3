#pragma once

#include "render/engine/image.h"

#include <QTransform>

namespace brimlet::engine {

// The reconstruction filter of a resampling. When an axis shrinks, the filter widens by the
// inverse of the scale, so that shrinking averages instead of skipping pixels.
enum class Filter {
  lanczos3,  // windowed sinc over three lobes: sharp, for pictures shown smaller or larger
  linear,    // a tent over one pixel (bilinear when enlarging): soft and cheaper
};

// An axis-aligned mapping from source to target raster coordinates:
// target.x = source.x * scaleX + offsetX, target.y = source.y * scaleY + offsetY.
struct AxisMap {
  double scaleX = 1, scaleY = 1;
  double offsetX = 0, offsetY = 0;
  friend bool operator==(const AxisMap&, const AxisMap&) = default;
};

// Renders `source` through `map` into the pixels of `area` (clipped to `target`), replacing
// them, with a separable filter: the work of a scale, a move and a crop in one pass. Pixels that
// the mapped source does not reach are transparent with Edge::transparent; with Edge::clamp the
// source's edge pixels continue outwards. Scales must be positive and finite; otherwise the area
// is left transparent. The filter weights of a mapping are computed once and kept in a small
// cache shared by all threads.
void resample(const Image& source, Image& target, const AxisMap& map, QRect area,
              Filter filter = Filter::lanczos3, Edge edge = Edge::clamp);

// The whole source scaled to `size` so that it fills it exactly (edges clamped). Null when the
// source is null or the size empty.
Image resize(const Image& source, QSize size, Filter filter = Filter::lanczos3);

// The Lanczos scale transform: the source scaled by `scale` vertically and by
// `scale` * `aspectRatio` horizontally, to the nearest whole size of at least one pixel; the
// picture fills that size exactly. Null when the source is null or a factor is not positive.
Image lanczosScale(const Image& source, double scale, double aspectRatio = 1);

// Renders `source` through an arbitrary affine `map` (source to target coordinates, as QPainter
// applies a QTransform) into `area` of `target`, replacing its pixels, sampling bilinearly. Meant
// for rotations and moves; shrinking by more than half aliases, so shrink with `resample` first.
// A map that cannot be inverted leaves the area transparent.
void transform(const Image& source, Image& target, const QTransform& map, QRect area,
               Edge edge = Edge::transparent);

}  // namespace brimlet::engine
