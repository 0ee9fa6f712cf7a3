#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

#include "media/video_decoder.h"

namespace brimlet::media {

// One decoded picture of a file: shown from `time` until `until` (the next
// picture's time; infinity for the last one), in seconds of the file's own
// timeline. The frame is shared, so it stays valid after the reader moves
// on or drops it.
struct VideoPicture {
  std::shared_ptr<const AVFrame> frame;
  double time = 0;
  double until = 0;
  bool operator==(const VideoPicture& other) const {
    return frame == other.frame && time == other.time;
  }
};

// Answers, for any time in any order, which picture of a video file is on
// screen: exact seeks (from the keyframe at or before the time, decoding
// forward to the picture at or before it) and a small cache of decoded
// pictures around the playhead, so that stepping one frame back or forth,
// or redrawing the same moment, decodes nothing, and playing forward decodes
// each picture once. readAhead() fills the cache ahead of the playhead while
// playing. One thread at a time.
class SeekableVideoReader {
 public:
  struct Capacity {
    // Pictures kept before the last one asked for, and decoded after it.
    std::size_t behind = 6;
    std::size_t ahead = 8;
  };

  // Frame threads for a stream of whole pictures (VideoDecoder::startThreaded):
  // they pipeline the decoding, so the picture at a seek's target comes out
  // only after as many more have been started, and a seek throws those away.
  // A few answer a seek sooner than one per core and still decode faster than
  // a preview plays.
  static constexpr int frameThreads = 4;

  ~SeekableVideoReader();
  SeekableVideoReader(const SeekableVideoReader&) = delete;
  SeekableVideoReader& operator=(const SeekableVideoReader&) = delete;

  // Opens the file and decodes its first picture. No value when the file has
  // no video track or no picture. Throws MediaError when it cannot be opened
  // or decoded (its code is 0 when FFmpeg has no decoder for the codec).
  static std::unique_ptr<SeekableVideoReader> open(const std::filesystem::path& path,
                                                   Capacity capacity);
  static std::unique_ptr<SeekableVideoReader> open(const std::filesystem::path& path) {
    return open(path, Capacity());
  }

  // The last picture whose time is at or before t; the first picture for
  // times before it, the last one for times after the end. Throws
  // MediaError when the file cannot be read on. Once `stop` is requested,
  // decoding ends early and the picture given may lie before t: its asker
  // no longer needs it.
  VideoPicture pictureAt(double t, std::stop_token stop = {});

  // Decodes one picture more ahead of the last one asked for, when fewer
  // than Capacity::ahead are decoded there. False when nothing was decoded
  // (the cache is full ahead, or the file ended). Throws MediaError.
  bool readAhead();

  int width() const { return width_; }
  int height() const { return height_; }
  // The end of the file's time range (see VideoDecoder::end).
  double end() const { return end_; }
  // How many pictures have been decoded so far, for the cache's tests and
  // benchmarks.
  std::int64_t decodedCount() const { return decodedCount_; }

 private:
  struct Entry {
    std::shared_ptr<const AVFrame> frame;
    double time = 0;
  };

  SeekableVideoReader() = default;
  // Decodes the next picture onto the cache's end; false at the file's end.
  bool decodeNext();
  // Starts the cache afresh at the keyframe before t and decodes up to the
  // first picture after t.
  void seekTo(double t, const std::stop_token& stop);
  void decodeUntilAfter(double t, const std::stop_token& stop);
  // The cached picture at or before t; the cache must reach t.
  VideoPicture answer(double t);
  void dropBehind(std::size_t index);

  std::unique_ptr<VideoDecoder> decoder_;
  Capacity capacity_;
  // Consecutive pictures in presentation order; the decoder's next picture
  // follows the last one.
  std::deque<Entry> cache_;
  bool atEnd_ = false;
  // Index in cache_ of the last picture asked for.
  std::size_t playhead_ = 0;
  double firstTime_ = 0;
  double end_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::int64_t decodedCount_ = 0;
};

}  // namespace brimlet::media
