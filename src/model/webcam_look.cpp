#include "model/webcam_look.h"

#include <algorithm>

namespace brimlet {

namespace {

constexpr double kTouching = 0.001;

template <class T>
std::optional<T> overrideWhenDifferent(const T& chosen, const T& shared) {
  return chosen != shared ? std::optional<T>(chosen) : std::nullopt;
}

}  // namespace

WebcamStyle resolvedWebcamStyle(const WebcamSpan& span, const WebcamStyle& shared) {
  WebcamStyle look = shared;
  look.shape = span.shape.value_or(shared.shape);
  look.corner = span.corner.value_or(shared.corner);
  look.size = span.size.value_or(shared.size);
  look.cornerRadius = span.cornerRadius.value_or(shared.cornerRadius);
  return look;
}

void setStyleOverrides(WebcamSpan& span, const WebcamStyle& chosen, const WebcamStyle& shared) {
  span.shape = overrideWhenDifferent(chosen.shape, shared.shape);
  span.corner = overrideWhenDifferent(chosen.corner, shared.corner);
  span.size =
      overrideWhenDifferent(std::clamp(chosen.size, 0.1, 0.5), std::clamp(shared.size, 0.1, 0.5));
  span.cornerRadius = overrideWhenDifferent(std::clamp(chosen.cornerRadius, 0.0, 0.5),
                                            std::clamp(shared.cornerRadius, 0.0, 0.5));
}

std::optional<WebcamLook> webcamLookAt(const std::vector<WebcamSpan>& spans,
                                       const WebcamStyle& shared, double time, double duration,
                                       double fade) {
  std::vector<WebcamSpan> sorted = spans;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WebcamSpan& a, const WebcamSpan& b) { return a.start < b.start; });
  std::optional<std::size_t> found;
  for (std::size_t i = sorted.size(); i-- > 0;) {
    if (sorted[i].start <= time && time <= sorted[i].end) {
      found = i;
      break;
    }
  }
  if (!found) return std::nullopt;
  const std::size_t index = *found;

  const WebcamSpan& span = sorted[index];
  const WebcamStyle look = resolvedWebcamStyle(span, shared);
  double fadeIn = (time - span.start) / fade;
  if (span.start <= kTouching) {
    fadeIn = 1;
  } else if (index > 0 && sorted[index - 1].end >= span.start - kTouching &&
             resolvedWebcamStyle(sorted[index - 1], shared) == look) {
    fadeIn = 1;
  }
  double fadeOut = (span.end - time) / fade;
  if (span.end >= duration - kTouching) {
    fadeOut = 1;
  } else if (index + 1 < sorted.size() && sorted[index + 1].start <= span.end + kTouching &&
             resolvedWebcamStyle(sorted[index + 1], shared) == look) {
    fadeOut = 1;
  }
  return WebcamLook{span, std::clamp(std::min(fadeIn, fadeOut), 0.0, 1.0)};
}

}  // namespace brimlet
