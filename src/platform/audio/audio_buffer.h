#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brimlet::platform {

enum class AudioSampleType { float32, int16, int32 };

// The layout of captured sound: what a sound-server stream delivers and what
// the sound files are written from.
struct AudioFormat {
  int sampleRate = 0;
  int channels = 0;
  AudioSampleType sampleType = AudioSampleType::float32;
  // One buffer of frames (left, right, ...) rather than one buffer per channel.
  bool interleaved = true;

  bool operator==(const AudioFormat&) const = default;

  bool isValid() const { return sampleRate > 0 && channels > 0; }
  int bytesPerSample() const { return sampleType == AudioSampleType::int16 ? 2 : 4; }
  int planeCount() const { return interleaved ? 1 : channels; }
  // Bytes of one frame within one plane.
  int bytesPerFrame() const { return bytesPerSample() * (interleaved ? channels : 1); }
  // "2 ch, 48000 Hz, Float32, interleaved".
  std::string description() const;
};

// A run of captured sound frames with the host-clock time of its first frame.
struct AudioBuffer {
  AudioFormat format;
  std::int64_t frameCount = 0;
  // planeCount() planes of at least frameCount * bytesPerFrame() bytes each.
  std::vector<std::vector<std::uint8_t>> planes;
  double presentationTime = 0;  // host seconds

  // A known format, at least one frame, and the planes that format needs.
  bool isValid() const;
};

}  // namespace brimlet::platform
