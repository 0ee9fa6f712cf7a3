#pragma once

#include <cstdint>
#include <vector>

namespace brimlet::media {

// Plays interleaved 48 kHz stereo float sound in `outputFrames` frames
// instead of its own length, keeping its pitch (Rubber Band's offline
// time stretcher). The result has exactly `outputFrames` frames: the
// stretcher's own rounding is padded with silence or cut.
std::vector<float> stretchKeepingPitch(const std::vector<float>& input, std::int64_t outputFrames);

}  // namespace brimlet::media
