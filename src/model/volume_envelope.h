#pragma once

#include <vector>

#include "model/audio_span.h"

namespace brimlet {

// One point of a volume curve; between points the volume changes linearly.
struct VolumePoint {
  double time = 0;  // seconds on the source timeline
  double volume = 0;
  bool operator==(const VolumePoint&) const = default;
};

// The volume of one track over the take, for a track that has a list of
// audio blocks: silent outside the blocks, each block at its own volume (or
// `trackVolume`) clamped to 0...1, with 0.05 s fades at block ends that are
// not the take's ends and 0.05 s cross-overs between touching blocks of
// different volume. Times are non-decreasing and lie within 0...duration.
// A block shorter than its fade-in stays silent rather than leaving the
// track audible after it. The blocks need not be sorted or free of overlaps.
std::vector<VolumePoint> volumeEnvelope(const std::vector<AudioSpan>& spans, double trackVolume,
                                        double duration);

}  // namespace brimlet
