#pragma once

// Volume curves for the tracks of a composition, the stand-in for a
// platform's audio mix: each track's input parameters hold volume changes in
// composition ticks, evaluated the way a player evaluates them. Plain values.

#include <cstdint>
#include <optional>
#include <vector>

#include "media/composition.h"

namespace brimlet::media {

class AudioMixInputParameters {
 public:
  // A volume that holds from range.start on (range.duration 0), or a linear
  // ramp from startVolume to endVolume over the range, after which
  // endVolume holds.
  struct Change {
    TickRange range;
    float startVolume = 1;
    float endVolume = 1;
    bool operator==(const Change&) const = default;
  };

  explicit AudioMixInputParameters(std::int32_t trackID) : trackID_(trackID) {}

  std::int32_t trackID() const { return trackID_; }
  const std::vector<Change>& changes() const { return changes_; }

  // Changes may come in any order; where two start at the same time, the
  // later one holds.
  void setVolume(float volume, std::int64_t time);
  void setVolumeRamp(float startVolume, float endVolume, TickRange range);

  // The volume at composition time `time`: 1 before the first change.
  float volumeAt(std::int64_t time) const;
  // The loudest volume anywhere in the range (a non-empty range).
  float maximumVolume(TickRange range) const;

  bool operator==(const AudioMixInputParameters&) const = default;

 private:
  void add(const Change& change);

  std::int32_t trackID_;
  std::vector<Change> changes_;  // as set
  std::vector<Change> byStart_;  // stably sorted by range.start
};

struct AudioMix {
  std::vector<AudioMixInputParameters> inputParameters;

  // The parameters of a track, none when the mix does not name it (the
  // track then plays at volume 1).
  const AudioMixInputParameters* parametersFor(std::int32_t trackID) const;
  bool operator==(const AudioMix&) const = default;
};

}  // namespace brimlet::media
