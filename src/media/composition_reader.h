#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/audio_mix.h"
#include "media/audio_sample_buffer.h"
#include "media/composition.h"

namespace brimlet::media {

class AudioFileReader;

// Plays a composition through its mix: every track decoded, sped-up
// segments stretched with their pitch kept, each scaled by its volume curve,
// all summed into 48 kHz stereo float, from composition time 0 to the end of
// the longest track. The counterpart of a platform's asset reader with an
// audio-mix output. Used from one thread at a time.
class CompositionReader {
 public:
  enum class Status { unknown, reading, completed, failed };

  static constexpr std::int64_t bufferFrames = 4096;

  CompositionReader(Composition composition, AudioMix mix);
  ~CompositionReader();
  CompositionReader(const CompositionReader&) = delete;
  CompositionReader& operator=(const CompositionReader&) = delete;

  // Opens every file of the composition. False, with the status failed and
  // an error description, when one cannot be opened or holds no sound.
  bool startReading();

  // The next buffer of at most bufferFrames frames; none once the sound is
  // over (status completed) or on a failure (status failed, with the error).
  // Never throws.
  std::optional<AudioSampleBuffer> copyNextSampleBuffer();

  // The next buffer starts at composition tick `position` (clamped to 0 ...
  // duration). A reader that completed reads on from there.
  void seek(std::int64_t position);
  std::int64_t position() const { return position_; }
  // Later buffers are scaled by `mix` instead: a changed volume curve is
  // heard from the next buffer on, with no track reopened.
  void setMix(AudioMix mix);

  Status status() const { return status_; }
  const std::optional<std::string>& error() const { return error_; }
  std::int64_t duration() const { return duration_; }

 private:
  struct TrackPlayer;
  void mixTrack(TrackPlayer& player, std::int64_t start, std::int64_t frames,
                std::vector<float>& mix);
  AudioFileReader& readerFor(TrackPlayer& player, const std::filesystem::path& path);

  Composition composition_;
  AudioMix mix_;
  std::vector<std::unique_ptr<TrackPlayer>> players_;
  std::int64_t duration_ = 0;
  std::int64_t position_ = 0;
  Status status_ = Status::unknown;
  std::optional<std::string> error_;
};

}  // namespace brimlet::media
