#pragma once

// Generated sound buffers and a watched stand-in for the sound file, for the
// tests of the sound-writing code.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "capture/audio_file_output.h"
#include "platform/audio/audio_buffer.h"

namespace brimlet::testing {

inline platform::AudioFormat stereoFloat(int rate = 48000) {
  return {rate, 2, platform::AudioSampleType::float32, true};
}

// `frames` frames of `value` in every sample, or of a 1 kHz sine of that
// amplitude when `tone` is set.
platform::AudioBuffer makeAudioBuffer(std::int64_t frames, double time, float value = 0.25f,
                                      bool tone = false,
                                      platform::AudioFormat format = stereoFloat());

// What an AudioFileWriter wrote, kept by the stand-in output.
struct WrittenAudio {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int64_t> writes;  // frames of each write, in order
  std::vector<std::int16_t> samples;
  bool closed = false;
  int opens = 0;
  // The write with this index (0 for the first) throws.
  std::optional<std::size_t> failingWrite;

  std::int64_t frames() const { return static_cast<std::int64_t>(samples.size()) / channels; }
};

// An opener whose outputs record into `written`.
AudioFileOpener recordingOpener(std::shared_ptr<WrittenAudio> written);

}  // namespace brimlet::testing
