#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/ffmpeg_handles.h"
#include "media/resampler.h"

namespace brimlet::media {

// Reads the first sound stream of a file (CAF or anything FFmpeg opens) as
// 48 kHz stereo float, interleaved, front to back with seeking. Positions
// are ticks of 48,000 a second from the file's first sample. Used from one
// thread at a time; every failure throws MediaError.
class AudioFileReader {
 public:
  // None when the file opens but holds no sound stream.
  static std::unique_ptr<AudioFileReader> open(const std::filesystem::path& path);
  ~AudioFileReader();

  // The stream's length as the file states it.
  std::int64_t duration() const { return duration_; }
  std::int64_t position() const { return position_; }

  // The next read starts at `position` (clamped at 0).
  void seek(std::int64_t position);
  // Appends up to `frames` frames to `out`; fewer only at the end of the
  // stream. Returns the number appended.
  std::int64_t read(std::int64_t frames, std::vector<float>& out);

 private:
  AudioFileReader() = default;
  void startDecoding();
  // Decodes more into pending_; false once the stream is exhausted.
  bool decodeMore();
  void skipTo(std::int64_t position);

  // The file's name, for the errors.
  std::string fileName_;
  InputFormatContext format_;
  CodecContext codec_;
  std::unique_ptr<Resampler> resampler_;
  Packet packet_ = makePacket();
  Frame frame_ = makeFrame();
  int streamIndex_ = -1;
  std::int64_t duration_ = 0;
  std::vector<float> pending_;
  std::size_t pendingFrame_ = 0;  // first unread frame of pending_
  std::int64_t position_ = 0;     // position of that frame
  // After a seek the position is taken from the first decoded frame's time.
  bool positionFromNextFrame_ = false;
  bool inputEnded_ = false;
  bool drained_ = false;
};

// What the mixer needs to know of a sound file before placing it.
struct AudioFileInfo {
  bool hasAudioTrack = false;
  std::int64_t duration = 0;  // ticks
};

// Throws MediaError when the file is missing or unreadable.
AudioFileInfo loadAudioFileInfo(const std::filesystem::path& path);

}  // namespace brimlet::media
