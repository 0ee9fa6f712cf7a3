#pragma once

#include <cstdint>
#include <vector>

namespace brimlet::media {

// A run of 48 kHz stereo 32-bit float sound, interleaved (left, right, ...),
// stamped with the output position of its first frame.
struct AudioSampleBuffer {
  std::int64_t presentationTime = 0;  // ticks of 48,000 a second
  std::vector<float> samples;

  std::int64_t frameCount() const { return static_cast<std::int64_t>(samples.size() / 2); }
  bool operator==(const AudioSampleBuffer&) const = default;
};

}  // namespace brimlet::media
