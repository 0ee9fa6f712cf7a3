#include "capture/pause_clock.h"

namespace brimlet {

std::optional<double> PauseClock::State::recordingTime(double t) const {
  if (openSince && t >= *openSince) return std::nullopt;
  double paused = 0;
  for (const Interval& interval : pauses) {
    if (interval.start > t) break;
    if (t <= interval.end) return std::nullopt;
    paused += interval.end - interval.start;
  }
  return t - paused;
}

void PauseClock::pause(double t) {
  std::lock_guard lock(mutex_);
  if (!state_.openSince) state_.openSince = t;
}

void PauseClock::resume(double t) {
  std::lock_guard lock(mutex_);
  if (!state_.openSince) return;
  const double start = *state_.openSince;
  state_.openSince.reset();
  if (t > start) state_.pauses.push_back({start, t});
}

double PauseClock::pausedDuration(double t) const {
  std::lock_guard lock(mutex_);
  double total = 0;
  for (const Interval& interval : state_.pauses) total += interval.end - interval.start;
  if (state_.openSince) total += t - *state_.openSince;
  return total;
}

std::optional<double> PauseClock::recordingTime(double t) const {
  std::lock_guard lock(mutex_);
  return state_.recordingTime(t);
}

void PauseClock::reset() {
  std::lock_guard lock(mutex_);
  state_ = State{};
}

PauseClock::State PauseClock::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

}  // namespace brimlet
