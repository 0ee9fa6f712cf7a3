#pragma once

#include <QPointF>
#include <vector>

#include "model/zoom_segment.h"
#include "render/event_timeline.h"
#include "render/frame_layout.h"

namespace brimlet {

// The virtual camera for one output frame, in source coordinates.
struct CameraSample {
  QPointF center;    // the source point in the middle of the view
  double scale = 1;  // zoom factor, 1 = none
  QPointF cursor;    // the smoothed cursor
  double press = 0;  // the smoothed left button, 0 up to 1 held

  bool operator==(const CameraSample&) const = default;
};

// The camera of a whole take, simulated once with critically damped springs
// (four substeps per output frame) so that any frame is a constant-time
// lookup. Immutable once built; any thread may read it.
class CameraPath {
 public:
  // Natural frequencies (1/s) of the springs, and the dead zone as a fraction
  // of half the visible size; the values the render plan uses.
  struct Parameters {
    double zoomFrequency = 7.0;
    double panFrequency = 5.0;
    double cursorFrequency = 28.0;
    double pressFrequency = 40.0;
    double deadZone = 0.6;
    bool operator==(const Parameters&) const = default;
  };

  // One sample per output frame of `duration` seconds, at least one. Throws
  // InvalidRecordingError (render/recording_checks.h) for a duration that is
  // negative, not finite or longer than a render accepts, and for a frame rate
  // outside 1 to kMaximumFrameRate.
  CameraPath(const EventTimeline& timeline, const std::vector<ZoomSegment>& segments, int frameRate,
             const FrameLayout& layout, const Parameters& parameters, double duration,
             double defaultZoom);

  // The sample of the frame nearest to t (halves away from zero), limited to
  // the first and last frames.
  CameraSample sample(double t) const;

  int frameRate = 60;
  std::vector<CameraSample> samples;
};

}  // namespace brimlet
