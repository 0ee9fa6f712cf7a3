#pragma once

#include <cstdint>
#include <filesystem>

#include "media/ffmpeg_handles.h"

namespace brimlet::media {

// Writes a Core Audio Format file of 16-bit signed little-endian PCM through
// FFmpeg's caf muxer. The header is written at creation with an open data
// size, so a file cut short by a crash still reads up to its last write;
// finish() states the real size. One thread at a time.
class CafFileWriter {
 public:
  // Creates the file (replacing one that is there) and writes its header.
  // Throws MediaError.
  CafFileWriter(const std::filesystem::path& path, int sampleRate, int channels);
  // Closes an unfinished file as it is.
  ~CafFileWriter();
  CafFileWriter(const CafFileWriter&) = delete;
  CafFileWriter& operator=(const CafFileWriter&) = delete;

  int channels() const { return channels_; }
  // Appends `frames` interleaved frames. Throws MediaError.
  void write(const std::int16_t* samples, std::int64_t frames);
  // Writes the trailer and closes the file; later calls do nothing. Throws
  // MediaError.
  void finish();

 private:
  OutputFormatContext format_;
  Packet packet_ = makePacket();
  int channels_ = 0;
  std::int64_t position_ = 0;  // frames written
  bool finished_ = false;
};

// A file of this writer cut short by a crash may end inside a frame, which
// readers take for damaged data: cuts it back to its last whole frame.
// Leaves a finished file, and anything that is not such a file, as it is.
// Returns whether the file is whole now. Throws nothing.
bool trimUnfinishedCaf(const std::filesystem::path& path);

}  // namespace brimlet::media
