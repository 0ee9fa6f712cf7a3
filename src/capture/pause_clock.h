#pragma once

#include <mutex>
#include <optional>
#include <vector>

namespace brimlet {

// Takes the paused stretches of a take out of every recorded time stamp, so
// that no file of the take has a gap for a pause. One clock is shared by the
// controller and every recorder. Times are host-clock seconds
// (platform::hostTimeSeconds); a recording time is such a time with the
// pauses before it taken out, not zero-based.
//
// Every operation may be called from any thread and holds the clock's lock
// only for its own short duration; no other lock is ever taken under it.
class PauseClock {
 public:
  struct Interval {
    double start = 0;
    double end = 0;  // always later than start
    bool operator==(const Interval&) const = default;
  };

  struct State {
    // Closed pauses, in the order they were closed: ascending, disjoint.
    std::vector<Interval> pauses;
    // Start of the pause now under way.
    std::optional<double> openSince;

    // The recording time of t; none when t falls inside a pause (both ends
    // of a closed pause included, and anything from an open pause's start
    // on). A t before a pause is moved back only by the pauses before it.
    std::optional<double> recordingTime(double t) const;

    bool operator==(const State&) const = default;
  };

  // Opens a pause at t, unless one is open (the earlier start stays).
  void pause(double t);
  // Closes the open pause at t; nothing without one. A resume at or before
  // the pause's start leaves no interval.
  void resume(double t);
  // Total paused time up to t; the open pause counts up to t, unclamped.
  double pausedDuration(double t) const;
  std::optional<double> recordingTime(double t) const;
  // Forgets all pauses, before every take.
  void reset();

  State state() const;

 private:
  mutable std::mutex mutex_;  // guards state_
  State state_;
};

}  // namespace brimlet
