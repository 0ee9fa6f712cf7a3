#pragma once

#include <vector>

#include "model/input_event.h"
#include "model/speed_span.h"

namespace brimlet {

// Proposes speed-up blocks (speed 4, sound off) for stretches of continuous
// typing: key presses at or after 0 s no more than `gap` seconds apart form a
// run, and a run proposes [first + 0.3, min(duration, last) - 0.2] when that
// is at least `minimum` - 0.5 long and overlaps no block of `existing`.
// Returns the new blocks in time order and changes nothing itself.
std::vector<SpeedSpan> detectTypingSpans(const std::vector<InputEvent>& events,
                                         const std::vector<SpeedSpan>& existing, double duration,
                                         double gap, double minimum);

}  // namespace brimlet
