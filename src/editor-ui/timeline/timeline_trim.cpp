#include "editor-ui/timeline/timeline_trim.h"

#include <algorithm>

namespace brimlet {

TrimGeometry TrimGeometry::make(const RecordingEdit& edit, const TimelineScale& scale, double y,
                                double height) {
  TrimGeometry geometry;
  geometry.range = edit.trimRange(std::max(0.0, scale.duration));
  geometry.startX = scale.x(geometry.range.start);
  geometry.endX = scale.x(geometry.range.end);
  const double width = scale.width;
  geometry.leftShade = {0, y, std::max(0.0, geometry.startX), height};
  geometry.rightShade = {geometry.endX, y, std::max(0.0, width - geometry.endX), height};
  geometry.frame = {geometry.startX, y, std::max(0.0, geometry.endX - geometry.startX), height};
  geometry.startHandle = {geometry.startX, y, handleWidth, height};
  geometry.endHandle = {geometry.endX - handleWidth, y, handleWidth, height};
  return geometry;
}

void applyTrimStart(RecordingEdit& edit, double t, double duration) {
  const TrimRange range = edit.trimRange(std::max(0.0, duration));
  const double start =
      std::min(std::max(0.0, t), std::max(0.0, range.end - TrimGeometry::shortestKept));
  edit.trimStart = start > 0 ? std::optional(start) : std::nullopt;
}

void applyTrimEnd(RecordingEdit& edit, double t, double duration) {
  const TrimRange range = edit.trimRange(std::max(0.0, duration));
  const double end =
      std::max(std::min(duration, range.start + TrimGeometry::shortestKept), std::min(duration, t));
  edit.trimEnd = end < duration ? std::optional(end) : std::nullopt;
}

}  // namespace brimlet
