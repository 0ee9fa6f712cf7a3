#include "model/typing_detector.h"

#include <QUuid>
#include <algorithm>
#include <utility>

namespace brimlet {

std::vector<SpeedSpan> detectTypingSpans(const std::vector<InputEvent>& events,
                                         const std::vector<SpeedSpan>& existing, double duration,
                                         double gap, double minimum) {
  std::vector<double> presses;
  for (const InputEvent& event : events) {
    // Written so that a NaN time is left out too.
    if (event.kind == InputEvent::Kind::keyDown && event.t >= 0) presses.push_back(event.t);
  }
  std::sort(presses.begin(), presses.end());

  std::vector<std::pair<double, double>> runs;
  for (const double t : presses) {
    if (!runs.empty() && t - runs.back().second <= gap) {
      runs.back().second = t;
    } else {
      runs.emplace_back(t, t);
    }
  }

  std::vector<SpeedSpan> proposed;
  for (const auto& [first, last] : runs) {
    const double start = first + 0.3;
    const double end = std::min(duration, last) - 0.2;
    if (end - start < minimum - 0.5) continue;
    const bool overlaps = std::any_of(existing.begin(), existing.end(), [&](const SpeedSpan& span) {
      return end > span.start && span.end > start;
    });
    if (overlaps) continue;
    proposed.push_back({QUuid::createUuid(), start, end, 4, true});
  }
  return proposed;
}

}  // namespace brimlet
