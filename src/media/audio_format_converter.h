#pragma once

#include <cstdint>
#include <vector>

#include "media/resampler.h"
#include "platform/audio/audio_buffer.h"

namespace brimlet::media {

// Converts captured sound between layouts, rates and sample types through
// libswresample. Between equal rates nothing is held back; a rate change
// keeps the filter's few frames of delay for the next call, so one converter
// serves one continuous stream. One thread at a time.
class AudioFormatConverter {
 public:
  // Throws MediaError for a format libswresample refuses.
  AudioFormatConverter(const platform::AudioFormat& from, const platform::AudioFormat& to);

  const platform::AudioFormat& from() const { return from_; }
  const platform::AudioFormat& to() const { return to_; }

  // Converts `frames` frames of `planes` (laid out in from()) and returns how
  // many frames output() now holds; output() stays valid until the next call.
  // Throws MediaError.
  std::int64_t convert(const std::uint8_t* const* planes, std::int64_t frames);
  std::vector<std::vector<std::uint8_t>>& output() { return output_; }

 private:
  platform::AudioFormat from_;
  platform::AudioFormat to_;
  ResampleContext context_;
  std::vector<std::vector<std::uint8_t>> output_;
};

}  // namespace brimlet::media
