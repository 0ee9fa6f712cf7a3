#pragma once

#include <QPointF>
#include <vector>

#include "model/zoom_segment.h"
#include "render/event_timeline.h"

namespace brimlet {

// The automatic zooms: short left-button clicks become zoom blocks that start
// a little before the click, hold for a while after it, swallow nearby clicks
// and stay open while the user scrolls or types inside them. Pure functions;
// apart from the fresh ids, results depend only on the arguments.
class ZoomPlanner {
 public:
  ZoomPlanner() = delete;

  struct Click {
    double t = 0;      // mouse-down time, source seconds
    QPointF position;  // source coordinates
    bool operator==(const Click&) const = default;
  };

  // The values the render plan uses.
  struct Parameters {
    double lead = 0.35;
    double hold = 1.6;
    double mergeGap = 1.0;
    double maxClickDuration = 0.5;
    double maxClickTravel = 8.0;  // points
    bool operator==(const Parameters&) const = default;
  };

  // Left-button presses no longer than maxDuration seconds whose pointer
  // stayed within maxTravel points of where it went down, in time order.
  static std::vector<Click> findClicks(const EventTimeline& timeline, double maxDuration,
                                       double maxTravel);

  // Blocks in time order, not overlapping, each with a fresh id, following the
  // cursor with the edit's default amount, ending at `duration` at the latest.
  static std::vector<ZoomSegment> plan(const EventTimeline& timeline, const Parameters& parameters,
                                       double duration);
};

}  // namespace brimlet
