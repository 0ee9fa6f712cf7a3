#pragma once

#include <QRectF>

#include "editor-ui/timeline/timeline_scale.h"
#include "model/recording_edit.h"

namespace brimlet {

// The trim overlay of the thumbnail strip: shades over the trimmed-away parts, a frame around
// the kept part and a handle at each end. Rectangles in timeline coordinates.
struct TrimGeometry {
  static constexpr double handleWidth = 10;
  static constexpr double shortestKept = 0.5;
  static constexpr double adjustmentStep = 0.1;

  TrimRange range;
  double startX = 0;
  double endX = 0;
  QRectF leftShade;
  QRectF rightShade;
  QRectF frame;
  // The start handle's left edge marks the trim start, the end handle's right edge the end.
  QRectF startHandle;
  QRectF endHandle;

  static TrimGeometry make(const RecordingEdit& edit, const TimelineScale& scale, double y,
                           double height);
};

// The start handle moved to t: kept 0.5 s before the trim end, removed at 0.
void applyTrimStart(RecordingEdit& edit, double t, double duration);
// The end handle moved to t: kept 0.5 s after the trim start, removed at the duration.
void applyTrimEnd(RecordingEdit& edit, double t, double duration);

}  // namespace brimlet
