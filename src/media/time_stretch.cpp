#include "media/time_stretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

#include "media/composition.h"

namespace brimlet::media {

namespace {

using RubberBand::RubberBandStretcher;

constexpr std::int64_t largestBlock = 4096;

}  // namespace

PitchKeepingStretcher::PitchKeepingStretcher(std::int64_t inputFrames, std::int64_t outputFrames,
                                             Source source)
    : source_(std::move(source)),
      inputLeft_(std::max<std::int64_t>(inputFrames, 0)),
      outputLeft_(std::max<std::int64_t>(outputFrames, 0)) {
  if (inputLeft_ == 0 || outputLeft_ == 0) {
    exhausted_ = true;
    return;
  }
  stretcher_ = std::make_unique<RubberBandStretcher>(
      static_cast<std::size_t>(audioTicksPerSecond), 2,
      RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
          RubberBandStretcher::OptionThreadingNever,
      static_cast<double>(outputLeft_) / static_cast<double>(inputLeft_));
  stretcher_->setMaxProcessSize(static_cast<std::size_t>(largestBlock));
  // The stretcher starts well only after its preferred padding of silence,
  // and its output then lags by its start delay, which is dropped.
  const auto pad = static_cast<std::int64_t>(stretcher_->getPreferredStartPad());
  dropLeft_ = static_cast<std::int64_t>(stretcher_->getStartDelay());
  if (pad > 0) process(std::vector<float>(static_cast<std::size_t>(pad) * 2, 0.0f), false);
}

PitchKeepingStretcher::~PitchKeepingStretcher() = default;

void PitchKeepingStretcher::process(const std::vector<float>& interleaved, bool final) {
  const std::size_t frames = interleaved.size() / 2;
  for (std::size_t first = 0; first < frames || (final && first == 0);
       first += static_cast<std::size_t>(largestBlock)) {
    const std::size_t count = std::min(frames - first, static_cast<std::size_t>(largestBlock));
    left_.resize(count);
    right_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      left_[i] = interleaved[(first + i) * 2];
      right_[i] = interleaved[(first + i) * 2 + 1];
    }
    const float* channels[2] = {left_.data(), right_.data()};
    stretcher_->process(channels, count, final && first + count >= frames);
    collect();
    if (count == 0) break;
  }
}

void PitchKeepingStretcher::collect() {
  while (true) {
    const int available = stretcher_->available();
    if (available < 0) {
      exhausted_ = true;
      return;
    }
    if (available == 0) return;
    left_.resize(static_cast<std::size_t>(available));
    right_.resize(static_cast<std::size_t>(available));
    float* channels[2] = {left_.data(), right_.data()};
    const auto got = static_cast<std::int64_t>(
        stretcher_->retrieve(channels, static_cast<std::size_t>(available)));
    const std::int64_t dropped = std::min(dropLeft_, got);
    dropLeft_ -= dropped;
    for (std::int64_t i = dropped; i < got; ++i) {
      ready_.push_back(left_[static_cast<std::size_t>(i)]);
      ready_.push_back(right_[static_cast<std::size_t>(i)]);
    }
  }
}

void PitchKeepingStretcher::step() {
  if (finalSent_) {
    // Everything is in; whatever has not come out by now never will.
    exhausted_ = true;
    return;
  }
  const std::int64_t wanted = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(stretcher_->getSamplesRequired()), 1, largestBlock);
  const std::int64_t count = std::min(wanted, inputLeft_);
  std::vector<float> input;
  const std::int64_t got = source_(count, input);
  input.resize(static_cast<std::size_t>(count) * 2, 0.0f);
  inputLeft_ = got < count ? 0 : inputLeft_ - count;
  finalSent_ = inputLeft_ == 0;
  process(input, finalSent_);
}

void PitchKeepingStretcher::read(std::int64_t frames, std::vector<float>& out) {
  frames = std::min(frames, outputLeft_);
  while (!exhausted_ && static_cast<std::int64_t>(ready_.size() / 2 - readyFrame_) < frames) {
    step();
  }
  const std::int64_t available =
      std::min(frames, static_cast<std::int64_t>(ready_.size() / 2 - readyFrame_));
  const auto first = ready_.begin() + static_cast<std::ptrdiff_t>(readyFrame_ * 2);
  out.insert(out.end(), first, first + available * 2);
  out.insert(out.end(), static_cast<std::size_t>(frames - available) * 2, 0.0f);
  readyFrame_ += static_cast<std::size_t>(available);
  outputLeft_ -= frames;
  if (readyFrame_ * 2 > ready_.size() / 2) {
    ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(readyFrame_ * 2));
    readyFrame_ = 0;
  }
}

std::vector<float> stretchKeepingPitch(const std::vector<float>& input, std::int64_t outputFrames) {
  std::size_t position = 0;
  PitchKeepingStretcher stretcher(
      static_cast<std::int64_t>(input.size() / 2), outputFrames,
      [&](std::int64_t frames, std::vector<float>& out) {
        const std::size_t count =
            std::min(static_cast<std::size_t>(frames), input.size() / 2 - position);
        out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(position * 2),
                   input.begin() + static_cast<std::ptrdiff_t>((position + count) * 2));
        position += count;
        return static_cast<std::int64_t>(count);
      });
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(std::max<std::int64_t>(outputFrames, 0)) * 2);
  stretcher.read(outputFrames, out);
  return out;
}

}  // namespace brimlet::media
