#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace brimlet {

// Where an audio file writer puts its 16-bit frames: the CAF file, or a
// stand-in that a test watches or makes fail.
class AudioFileOutput {
 public:
  virtual ~AudioFileOutput() = default;
  // Appends interleaved frames. Throws on failure.
  virtual void write(const std::int16_t* samples, std::int64_t frames) = 0;
  // Completes the file. Throws on failure.
  virtual void close() = 0;
};

// Creates the output file for a sample rate and channel count. Throws.
using AudioFileOpener = std::function<std::unique_ptr<AudioFileOutput>(
    const std::filesystem::path& path, int sampleRate, int channels)>;

// A CAF file of 16-bit signed little-endian PCM (media::CafFileWriter).
std::unique_ptr<AudioFileOutput> openCafOutput(const std::filesystem::path& path, int sampleRate,
                                               int channels);

}  // namespace brimlet
