#include "media/time_stretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

#include "media/composition.h"

namespace brimlet::media {

namespace {

constexpr std::size_t blockFrames = 8192;

// Splits frames [first, first + count) of interleaved stereo into `left` and
// `right`.
void deinterleave(const std::vector<float>& input, std::size_t first, std::size_t count,
                  std::vector<float>& left, std::vector<float>& right) {
  left.resize(count);
  right.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    left[i] = input[(first + i) * 2];
    right[i] = input[(first + i) * 2 + 1];
  }
}

void retrieveAvailable(RubberBand::RubberBandStretcher& stretcher, std::vector<float>& out) {
  std::vector<float> left, right;
  while (true) {
    const int available = stretcher.available();
    if (available <= 0) return;
    left.resize(static_cast<std::size_t>(available));
    right.resize(static_cast<std::size_t>(available));
    float* channels[2] = {left.data(), right.data()};
    const std::size_t got = stretcher.retrieve(channels, static_cast<std::size_t>(available));
    for (std::size_t i = 0; i < got; ++i) {
      out.push_back(left[i]);
      out.push_back(right[i]);
    }
  }
}

}  // namespace

std::vector<float> stretchKeepingPitch(const std::vector<float>& input, std::int64_t outputFrames) {
  const std::size_t inputFrames = input.size() / 2;
  std::vector<float> out;
  if (outputFrames <= 0) return out;
  out.reserve(static_cast<std::size_t>(outputFrames) * 2 + blockFrames * 2);
  if (inputFrames > 0) {
    using RubberBand::RubberBandStretcher;
    RubberBandStretcher stretcher(
        static_cast<std::size_t>(audioTicksPerSecond), 2,
        RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
            RubberBandStretcher::OptionThreadingNever,
        static_cast<double>(outputFrames) / static_cast<double>(inputFrames));
    stretcher.setExpectedInputDuration(inputFrames);
    std::vector<float> left, right;
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t first = 0; first < inputFrames; first += blockFrames) {
        const std::size_t count = std::min(blockFrames, inputFrames - first);
        deinterleave(input, first, count, left, right);
        const float* channels[2] = {left.data(), right.data()};
        const bool final = first + count >= inputFrames;
        if (pass == 0) {
          stretcher.study(channels, count, final);
        } else {
          stretcher.process(channels, count, final);
          retrieveAvailable(stretcher, out);
        }
      }
    }
    retrieveAvailable(stretcher, out);
  }
  out.resize(static_cast<std::size_t>(outputFrames) * 2, 0.0f);
  return out;
}

}  // namespace brimlet::media
