#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace brimlet::media {

// Plays interleaved 48 kHz stereo float sound of `inputFrames` frames in
// `outputFrames` frames, keeping its pitch (Rubber Band's real-time
// stretcher with its finer engine), streaming: memory stays small however
// long the stretch. Exactly `outputFrames` frames come out; the
// stretcher's own rounding is padded with silence or cut. Used from one
// thread at a time.
class PitchKeepingStretcher {
 public:
  // Appends up to `frames` source frames to `out` and returns how many it
  // appended; fewer means the source has ended (the rest reads as silence).
  using Source = std::function<std::int64_t(std::int64_t frames, std::vector<float>& out)>;

  PitchKeepingStretcher(std::int64_t inputFrames, std::int64_t outputFrames, Source source);
  ~PitchKeepingStretcher();
  PitchKeepingStretcher(const PitchKeepingStretcher&) = delete;
  PitchKeepingStretcher& operator=(const PitchKeepingStretcher&) = delete;

  // Appends the next min(frames, what is left) output frames to `out`.
  void read(std::int64_t frames, std::vector<float>& out);

 private:
  // Feeds the stretcher once and collects what it gives back.
  void step();
  void process(const std::vector<float>& interleaved, bool final);
  void collect();

  std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
  Source source_;
  std::int64_t inputLeft_;
  std::int64_t outputLeft_;
  std::int64_t dropLeft_ = 0;  // the stretcher's start delay, still to drop
  bool finalSent_ = false;
  bool exhausted_ = false;
  std::vector<float> ready_;  // interleaved output not yet handed out
  std::size_t readyFrame_ = 0;
  std::vector<float> left_, right_;
};

// The whole of `input` played in `outputFrames` frames (see above).
std::vector<float> stretchKeepingPitch(const std::vector<float>& input, std::int64_t outputFrames);

}  // namespace brimlet::media
