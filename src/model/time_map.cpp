#include "model/time_map.h"

#include <algorithm>
#include <utility>

namespace brimlet {

TimeMap::TimeMap(std::vector<SpeedSpan> speedSpans, double duration) : duration_(duration) {
  for (const SpeedSpan& span : normalizeSpans(std::move(speedSpans), duration)) {
    const double speed = span.speed <= 0 ? 0.0 : std::clamp(span.speed, 1.0, 16.0);
    sections_.push_back({span.start, span.end, speed});
  }
}

TimeMap::TimeMap(const std::optional<std::vector<SpeedSpan>>& speedSpans, double duration)
    : TimeMap(speedSpans.value_or(std::vector<SpeedSpan>{}), duration) {}

double TimeMap::outputTime(double sourceTime) const {
  const double t = sourceTime;
  double saved = 0;
  for (const Section& section : sections_) {
    if (section.start >= t) break;
    if (section.end > t) {
      const double inner = t - section.start;
      return t - saved - inner + (section.speed > 0 ? inner / section.speed : 0);
    }
    const double length = section.end - section.start;
    saved += length - (section.speed > 0 ? length / section.speed : 0);
  }
  return t - saved;
}

double TimeMap::sourceTime(double outputTime) const {
  const double x = outputTime;
  double saved = 0;
  for (const Section& section : sections_) {
    const double outputStart = section.start - saved;
    if (outputStart > x) break;
    const double length = section.end - section.start;
    if (section.speed <= 0) {
      saved += length;
      continue;
    }
    const double out = length / section.speed;
    if (outputStart + out > x) return section.start + (x - outputStart) * section.speed;
    saved += length - out;
  }
  return std::min(duration_, x + saved);
}

double TimeMap::outputLength(double start, double end) const {
  return outputTime(end) - outputTime(start);
}

}  // namespace brimlet
