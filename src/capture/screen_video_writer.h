#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brimlet {

namespace platform {
class ScreenImage;
}

// The writer of recording.mov as the screen recorder drives it: one video
// input, frames stamped in ticks of 1/600 s from the session's start. Used
// from one thread at a time (the recorder's sample queue while the writer is
// installed, the stopping thread once it is taken out); the real writer
// encodes on a thread of its own behind a bounded hand-off.
class ScreenVideoWriter {
 public:
  enum class Status { unknown, writing, completed, failed, cancelled };

  virtual ~ScreenVideoWriter() = default;

  // Creates the file and its header; false (status failed) on a failure.
  virtual bool startWriting() = 0;
  virtual Status status() const = 0;
  // The writer's own description of its failure, once it failed.
  virtual std::optional<std::string> errorDescription() const = 0;

  // Starts the session at source time zero; once.
  virtual void startSession() = 0;
  virtual bool sessionStarted() const = 0;
  // False while the hand-off to the encoder is full, or after a failure:
  // a frame offered now would wait, so the caller drops it instead.
  virtual bool isReadyForMoreMediaData() const = 0;
  // Takes the picture (the writer keeps no reference to its pixels) at
  // `tick`; ticks must rise. False when the writer has failed, then or
  // earlier.
  virtual bool append(const platform::ScreenImage& image, std::int64_t tick) = 0;
  // Appends the picture appended last once more, at the later `tick`: during
  // a still stretch this carries what came before into the file. False when
  // no picture was appended yet or the writer has failed.
  virtual bool appendLastPictureAgain(std::int64_t tick) = 0;
  // No more frames; waits until the frames handed over are encoded.
  virtual void markAsFinished() = 0;
  // The video ends at `tick`, holding its last frame until then.
  virtual void endSession(std::int64_t tick) = 0;
  // Writes the index and closes the file; blocks. True when completed.
  virtual bool finishWriting() = 0;
  // Stops and removes the file, unless completed or failed.
  virtual void cancelWriting() = 0;
};

// Makes the writer of a take: the output file and the picture's pixel size.
// Throws what the media layer throws when the writer cannot be made.
using ScreenVideoWriterFactory = std::function<std::unique_ptr<ScreenVideoWriter>(
    const std::filesystem::path& output, int width, int height)>;

// recording.mov: H.264 (libx264, no B-frames, tuned for zero latency), time
// scale 600, BT.709 tags, a keyframe at least every second (no frame lies a
// second or more after the keyframe it decodes from) and a movie
// fragment every half second, so that a crash keeps all but the last moments;
// encoded on its own thread behind a hand-off of `handoffDepth` frames (a
// quarter of a second at 60 fps, which rides out the moments a busy machine
// holds the encoder up; with six, a 5-minute 2880 x 1800 take dropped one
// frame in forty).
std::unique_ptr<ScreenVideoWriter> makeScreenMovieWriter(const std::filesystem::path& output,
                                                         int width, int height,
                                                         int handoffDepth = 15);

// width × height × 3 bits per second, truncated, never below 4,000,000.
std::int64_t screenVideoBitRate(int width, int height);

}  // namespace brimlet
