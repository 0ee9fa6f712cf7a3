#include "audio_test_buffers.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace brimlet::testing {

platform::AudioBuffer makeAudioBuffer(std::int64_t frames, double time, float value, bool tone,
                                      platform::AudioFormat format) {
  platform::AudioBuffer buffer;
  buffer.format = format;
  buffer.frameCount = frames;
  buffer.presentationTime = time;
  buffer.planes.resize(static_cast<std::size_t>(format.planeCount()));
  const int perFrame = format.interleaved ? format.channels : 1;
  for (auto& plane : buffer.planes) {
    plane.resize(static_cast<std::size_t>(frames) * format.bytesPerFrame());
    for (std::int64_t i = 0; i < frames; ++i) {
      const double phase =
          2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / format.sampleRate;
      const double level = tone ? value * std::sin(phase) : value;
      for (int c = 0; c < perFrame; ++c) {
        std::uint8_t* at = plane.data() + (i * perFrame + c) * format.bytesPerSample();
        if (format.sampleType == platform::AudioSampleType::float32) {
          const auto sample = static_cast<float>(level);
          std::memcpy(at, &sample, 4);
        } else if (format.sampleType == platform::AudioSampleType::int16) {
          const auto sample = static_cast<std::int16_t>(std::lround(level * 32767));
          std::memcpy(at, &sample, 2);
        } else {
          const auto sample = static_cast<std::int32_t>(std::llround(level * 2147483647.0));
          std::memcpy(at, &sample, 4);
        }
      }
    }
  }
  return buffer;
}

namespace {

class RecordingOutput final : public AudioFileOutput {
 public:
  explicit RecordingOutput(std::shared_ptr<WrittenAudio> written) : written_(std::move(written)) {}
  void write(const std::int16_t* samples, std::int64_t frames) override {
    if (written_->failingWrite && *written_->failingWrite == written_->writes.size()) {
      written_->writes.push_back(0);
      throw std::runtime_error("disk full");
    }
    written_->writes.push_back(frames);
    written_->samples.insert(written_->samples.end(), samples,
                             samples + frames * written_->channels);
  }
  void close() override { written_->closed = true; }

 private:
  std::shared_ptr<WrittenAudio> written_;
};

}  // namespace

AudioFileOpener recordingOpener(std::shared_ptr<WrittenAudio> written) {
  return [written](const std::filesystem::path&, int sampleRate, int channels) {
    written->sampleRate = sampleRate;
    written->channels = channels;
    written->opens += 1;
    return std::make_unique<RecordingOutput>(written);
  };
}

}  // namespace brimlet::testing
