#include "model/volume_envelope.h"

#include <algorithm>

namespace brimlet {

namespace {

constexpr double kTouching = 0.001;
constexpr double kFade = 0.05;

class Curve {
 public:
  explicit Curve(double duration) : duration_(duration) {}

  // A point before the last one is dropped, so times never go back.
  void add(double time, double volume) {
    time = std::min(duration_, time <= 0 ? 0.0 : time);
    if (!points_.empty() && points_.back().time > time) return;
    points_.push_back({time, volume});
  }

  // The silence that closes a block. A block shorter than its fade-in has
  // already put a later point at full volume; dropping the silence would
  // leave the track audible after the block, so that point falls silent
  // instead.
  void silence(double time) {
    time = std::min(duration_, time <= 0 ? 0.0 : time);
    if (!points_.empty() && points_.back().time > time) {
      points_.back().volume = 0;
      return;
    }
    points_.push_back({time, 0});
  }

  std::vector<VolumePoint> take() { return std::move(points_); }

 private:
  double duration_;
  std::vector<VolumePoint> points_;
};

}  // namespace

std::vector<VolumePoint> volumeEnvelope(const std::vector<AudioSpan>& spans, double trackVolume,
                                        double duration) {
  Curve curve(duration);
  if (spans.empty()) {
    curve.add(0, 0);
    curve.add(duration, 0);
    return curve.take();
  }
  std::vector<AudioSpan> sorted = spans;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const AudioSpan& a, const AudioSpan& b) { return a.start < b.start; });
  const auto volumeOf = [trackVolume](const AudioSpan& span) {
    return std::clamp(span.volume.value_or(trackVolume), 0.0, 1.0);
  };

  if (sorted.front().start > kTouching) curve.add(0, 0);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const AudioSpan& span = sorted[i];
    const double volume = volumeOf(span);

    if (i > 0 && sorted[i - 1].end >= span.start - kTouching) {
      const double previousVolume = volumeOf(sorted[i - 1]);
      if (previousVolume != volume) {
        curve.add(span.start - kFade / 2, previousVolume);
        curve.add(span.start + kFade / 2, volume);
      }
    } else if (span.start > kTouching) {
      curve.add(span.start, 0);
      curve.add(span.start + kFade, volume);
    } else {
      curve.add(0, volume);
    }

    if (i + 1 < sorted.size() && sorted[i + 1].start <= span.end + kTouching) continue;
    if (span.end < duration - kTouching) {
      curve.add(span.end - kFade, volume);
      curve.silence(span.end);
    } else {
      curve.add(duration, volume);
    }
  }
  return curve.take();
}

}  // namespace brimlet
