#pragma once

#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

struct AVFrame;

namespace brimlet::media {

struct SwrContextDeleter {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
using ResampleContext = std::unique_ptr<SwrContext, SwrContextDeleter>;

// Converts decoded sound of any rate, layout and sample format to the mixing
// format: 48 kHz stereo 32-bit float, interleaved. Mono is copied to both
// channels at full level, as a player does, rather than spread at −3 dB.
class Resampler {
 public:
  // The input format; throws MediaError when libswresample refuses it.
  Resampler(const AVChannelLayout& layout, AVSampleFormat format, int sampleRate);

  // Appends the converted samples of `frame` (which must have the input
  // format) to `out`. A null frame drains what the filter still holds.
  void convert(const AVFrame* frame, std::vector<float>& out);

 private:
  ResampleContext context_;
};

}  // namespace brimlet::media
