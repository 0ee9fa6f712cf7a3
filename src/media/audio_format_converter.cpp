#include "media/audio_format_converter.h"

#include "media/media_error.h"

namespace brimlet::media {

namespace {

AVSampleFormat sampleFormat(const platform::AudioFormat& format) {
  using platform::AudioSampleType;
  switch (format.sampleType) {
    case AudioSampleType::float32:
      return format.interleaved ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
    case AudioSampleType::int16:
      return format.interleaved ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S16P;
    case AudioSampleType::int32:
      return format.interleaved ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S32P;
  }
  return AV_SAMPLE_FMT_NONE;
}

}  // namespace

AudioFormatConverter::AudioFormatConverter(const platform::AudioFormat& from,
                                           const platform::AudioFormat& to)
    : from_(from), to_(to) {
  if (!from.isValid() || !to.isValid()) {
    throw MediaError("convert sound", "no sample rate or channels");
  }
  AVChannelLayout inLayout;
  AVChannelLayout outLayout;
  av_channel_layout_default(&inLayout, from.channels);
  av_channel_layout_default(&outLayout, to.channels);
  SwrContext* raw = nullptr;
  const int made = swr_alloc_set_opts2(&raw, &outLayout, sampleFormat(to), to.sampleRate, &inLayout,
                                       sampleFormat(from), from.sampleRate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  context_.reset(raw);
  checkAv(made, "convert sound");
  if (from.channels == 1 && to.channels == 2) {
    // Mono goes to both sides at full level, as a player plays it.
    const double matrix[2] = {1.0, 1.0};
    checkAv(swr_set_matrix(context_.get(), matrix, 1), "convert sound");
  }
  checkAv(swr_init(context_.get()), "convert sound");
  output_.resize(static_cast<std::size_t>(to.planeCount()));
}

std::int64_t AudioFormatConverter::convert(const std::uint8_t* const* planes, std::int64_t frames) {
  const int capacity = swr_get_out_samples(context_.get(), static_cast<int>(frames));
  checkAv(capacity, "convert sound");
  std::vector<std::uint8_t*> out(output_.size());
  for (std::size_t i = 0; i < output_.size(); ++i) {
    output_[i].resize(static_cast<std::size_t>(capacity) * to_.bytesPerFrame());
    out[i] = output_[i].data();
  }
  const int converted =
      checkAv(swr_convert(context_.get(), out.data(), capacity,
                          const_cast<const std::uint8_t**>(planes), static_cast<int>(frames)),
              "convert sound");
  for (auto& plane : output_)
    plane.resize(static_cast<std::size_t>(converted) * to_.bytesPerFrame());
  return converted;
}

}  // namespace brimlet::media
