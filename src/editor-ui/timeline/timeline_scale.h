#pragma once

#include <algorithm>

namespace brimlet {

// The timeline's measure of time: the lanes' width in pixels and the take's source duration in
// seconds. The whole take always spans the whole width; the timeline neither scrolls nor zooms.
struct TimelineScale {
  double width = 0;
  double duration = 0;

  // Where time t lies; 0 for every time when the duration is not positive.
  double x(double t) const { return duration > 0 ? t / duration * width : 0; }
  // The width of a stretch of `seconds`; 0 when the duration is not positive.
  double length(double seconds) const { return duration > 0 ? seconds / duration * width : 0; }
  // The time a horizontal distance stands for; 0 when the width is not positive.
  double seconds(double dx) const { return width > 0 ? dx / width * duration : 0; }
  // The time at x, kept within 0 ... duration (0 when either is not positive).
  double clampedTime(double x) const {
    return std::clamp(seconds(x), 0.0, std::max(0.0, duration));
  }

  bool operator==(const TimelineScale&) const = default;
};

}  // namespace brimlet
