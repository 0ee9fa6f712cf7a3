#pragma once

#include <optional>
#include <vector>

#include "model/speed_span.h"

namespace brimlet {

// Converts between the source timeline (the recording as captured) and the
// output timeline (what a viewer sees after the cuts and speed-ups of the
// speed blocks). An immutable value once built; any thread may use its copy.
class TimeMap {
 public:
  // One changed stretch of the source timeline: speed 0 is a cut, otherwise
  // the playback rate in 1...16.
  struct Section {
    double start = 0;
    double end = 0;
    double speed = 0;

    bool operator==(const Section&) const = default;
  };

  TimeMap() = default;
  // The speed blocks are normalised against `duration` (the take's source
  // length); a speed of 0 or less becomes a cut, any other is limited to 1...16.
  TimeMap(std::vector<SpeedSpan> speedSpans, double duration);
  // No speed blocks at all maps every time to itself.
  TimeMap(const std::optional<std::vector<SpeedSpan>>& speedSpans, double duration);

  // Sorted by start, not overlapping, each inside 0...duration.
  const std::vector<Section>& sections() const { return sections_; }
  double duration() const { return duration_; }

  // A time inside a cut maps to the cut's start. Times are not clamped: those
  // outside 0...duration shift by what the sections before them save.
  double outputTime(double sourceTime) const;
  // An output time at a cut maps to the source time just after it. Clamped
  // from above only, to the duration.
  double sourceTime(double outputTime) const;
  // Output length of the source range [start, end], such as the trim range.
  double outputLength(double start, double end) const;

  bool operator==(const TimeMap&) const = default;

 private:
  std::vector<Section> sections_;
  double duration_ = 0;
};

}  // namespace brimlet
