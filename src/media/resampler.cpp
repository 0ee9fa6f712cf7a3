#include "media/resampler.h"

#include <string>

#include "media/composition.h"
#include "media/media_error.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace brimlet::media {

Resampler::Resampler(const AVChannelLayout& layout, AVSampleFormat format, int sampleRate) {
  AVChannelLayout input{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0) {
    av_channel_layout_default(&input, layout.nb_channels > 0 ? layout.nb_channels : 1);
  } else {
    checkAv(av_channel_layout_copy(&input, &layout), "read the channel layout");
  }
  // libswresample takes the layouts as non-const pointers.
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* raw = nullptr;
  const int made =
      swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, static_cast<int>(audioTicksPerSecond),
                          &input, format, sampleRate, 0, nullptr);
  const int channels = input.nb_channels;
  av_channel_layout_uninit(&input);
  checkAv(made, "set up the resampler");
  context_.reset(raw);
  if (channels == 1) {
    const double matrix[2] = {1.0, 1.0};
    checkAv(swr_set_matrix(raw, matrix, 1), "set up the resampler");
  }
  checkAv(swr_init(raw), "set up the resampler");
}

void Resampler::convert(const AVFrame* frame, std::vector<float>& out) {
  const int inputFrames = frame != nullptr ? frame->nb_samples : 0;
  const int capacity = swr_get_out_samples(context_.get(), inputFrames);
  if (capacity <= 0) return;
  const std::size_t offset = out.size();
  out.resize(offset + static_cast<std::size_t>(capacity) * 2);
  std::uint8_t* output[1] = {reinterpret_cast<std::uint8_t*>(out.data() + offset)};
  const int converted = swr_convert(
      context_.get(), output, capacity,
      frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
      inputFrames);
  if (converted < 0) {
    out.resize(offset);
    throw MediaError("convert the sound", converted);
  }
  out.resize(offset + static_cast<std::size_t>(converted) * 2);
}

}  // namespace brimlet::media
