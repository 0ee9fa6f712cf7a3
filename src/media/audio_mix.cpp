#include "media/audio_mix.h"

#include <algorithm>

namespace brimlet::media {

void AudioMixInputParameters::add(const Change& change) {
  changes_.push_back(change);
  const auto after = std::upper_bound(
      byStart_.begin(), byStart_.end(), change.range.start,
      [](std::int64_t value, const Change& other) { return value < other.range.start; });
  byStart_.insert(after, change);
}

void AudioMixInputParameters::setVolume(float volume, std::int64_t time) {
  add(Change{TickRange{time, 0}, volume, volume});
}

void AudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume, TickRange range) {
  add(Change{range, startVolume, endVolume});
}

float AudioMixInputParameters::volumeAt(std::int64_t time) const {
  const auto after = std::upper_bound(
      byStart_.begin(), byStart_.end(), time,
      [](std::int64_t value, const Change& change) { return value < change.range.start; });
  if (after == byStart_.begin()) return 1;
  const Change& change = *(after - 1);
  if (time >= change.range.end() || change.range.duration <= 0) return change.endVolume;
  const double fraction =
      static_cast<double>(time - change.range.start) / static_cast<double>(change.range.duration);
  return static_cast<float>(change.startVolume +
                            (change.endVolume - change.startVolume) * fraction);
}

float AudioMixInputParameters::maximumVolume(TickRange range) const {
  const std::int64_t last = range.end() - 1;
  // The curve is linear between the ends of its changes, so its maximum lies
  // at one of them or at an end of the range.
  float loudest = std::max(volumeAt(range.start), volumeAt(last));
  for (const Change& change : byStart_) {
    for (const std::int64_t time : {change.range.start, change.range.end()}) {
      if (time > range.start && time < last) loudest = std::max(loudest, volumeAt(time));
    }
  }
  return loudest;
}

const AudioMixInputParameters* AudioMix::parametersFor(std::int32_t trackID) const {
  for (const AudioMixInputParameters& parameters : inputParameters) {
    if (parameters.trackID() == trackID) return &parameters;
  }
  return nullptr;
}

}  // namespace brimlet::media
