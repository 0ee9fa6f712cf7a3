#pragma once

#include <optional>
#include <vector>

#include "model/webcam_span.h"
#include "model/webcam_style.h"

namespace brimlet {

// The webcam block in force at a time, as stored, and the bubble's opacity
// there (0...1).
struct WebcamLook {
  WebcamSpan span;
  double opacity = 1;
};

// The block's overrides over the shared look; `hidden` always comes from the
// shared look.
WebcamStyle resolvedWebcamStyle(const WebcamSpan& span, const WebcamStyle& shared);

// Stores `chosen` in the block as overrides of `shared`: shape and corner
// where they differ, size (0.1...0.5) and corner radius (0...0.5) where their
// clamped values differ. id, start and end are unchanged.
void setStyleOverrides(WebcamSpan& span, const WebcamStyle& chosen, const WebcamStyle& shared);

// The last-starting block that covers `time` (ends included), with a fade of
// `fade` seconds (> 0) at each end, except at the take's ends and where a
// touching neighbour has the same resolved look. None when no block covers
// `time`. The blocks need not be sorted.
std::optional<WebcamLook> webcamLookAt(const std::vector<WebcamSpan>& spans,
                                       const WebcamStyle& shared, double time, double duration,
                                       double fade);

}  // namespace brimlet
