#include "platform/audio/audio_buffer.h"

namespace brimlet::platform {

std::string AudioFormat::description() const {
  const char* type = sampleType == AudioSampleType::float32 ? "Float32"
                     : sampleType == AudioSampleType::int16 ? "Int16"
                                                            : "Int32";
  return std::to_string(channels) + " ch, " + std::to_string(sampleRate) + " Hz, " + type +
         (interleaved ? ", interleaved" : ", deinterleaved");
}

bool AudioBuffer::isValid() const {
  if (!format.isValid() || frameCount <= 0) return false;
  if (planes.size() != static_cast<std::size_t>(format.planeCount())) return false;
  const auto needed = static_cast<std::size_t>(frameCount) * format.bytesPerFrame();
  for (const auto& plane : planes) {
    if (plane.size() < needed) return false;
  }
  return true;
}

}  // namespace brimlet::platform
