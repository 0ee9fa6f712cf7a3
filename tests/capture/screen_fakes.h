#pragma once

// A capture service and a movie writer that tests drive by hand.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/serial_queue.h"
#include "capture/screen_video_writer.h"
#include "platform/screen/screen_capture.h"

namespace brimlet::testing {

class FakeImage final : public platform::ScreenImage {
 public:
  FakeImage(int width, int height)
      : pixels_(static_cast<std::size_t>(width * height * 4)), width_(width), height_(height) {}
  const std::uint8_t* pixels() const override { return pixels_.data(); }
  int width() const override { return width_; }
  int height() const override { return height_; }
  int bytesPerLine() const override { return width_ * 4; }

 private:
  std::vector<std::uint8_t> pixels_;
  int width_;
  int height_;
};

class FakeStream;

// Lets a test send samples as a capture stream would.
class FakeScreenCapture final : public platform::ScreenCapture {
 public:
  std::unique_ptr<platform::ScreenStream> makeStream(
      const platform::ContentFilter& filter,
      const platform::ScreenStreamConfiguration& configuration, SerialQueue& queue, Output output,
      DidStop didStop) override;

  // The stream made last; empty once it is destroyed.
  void send(platform::FrameStatus status, double hostTime);
  void sendComplete(double hostTime) { send(platform::FrameStatus::complete, hostTime); }
  // The stream ends by itself with this error.
  void endStream(const platform::CaptureError& error);

  std::optional<platform::CaptureError> failStart;
  platform::ContentFilter lastFilter;
  platform::ScreenStreamConfiguration lastConfiguration;
  int streamsMade = 0;

 private:
  friend class FakeStream;
  std::mutex mutex_;  // guards stream_
  FakeStream* stream_ = nullptr;
};

// What a fake writer was asked to do; outlives the writer.
struct WriterLog {
  std::mutex mutex;  // guards everything below
  std::vector<std::int64_t> ticks;
  std::vector<std::int64_t> repeatedTicks;  // the last picture again
  std::optional<std::int64_t> endTick;
  bool started = false;
  bool sessionStarted = false;
  bool finished = false;
  bool cancelled = false;
  // Settings the test changes while the take runs.
  bool ready = true;
  std::optional<std::size_t> failAtAppend;  // this append (0-based) fails
  // This append is taken, and the writer fails after it (as the encoder's
  // thread finds a full disk once the frame was handed over).
  std::optional<std::size_t> failAfterAppend;
  bool refuseStart = false;
  std::optional<std::string> failureText = "No space left on device";
};

class FakeScreenWriter final : public ScreenVideoWriter {
 public:
  explicit FakeScreenWriter(std::shared_ptr<WriterLog> log) : log_(std::move(log)) {}

  bool startWriting() override;
  Status status() const override;
  std::optional<std::string> errorDescription() const override;
  void startSession() override;
  bool sessionStarted() const override;
  bool isReadyForMoreMediaData() const override;
  bool append(const platform::ScreenImage& image, std::int64_t tick) override;
  bool appendLastPictureAgain(std::int64_t tick) override;
  void markAsFinished() override {}
  void endSession(std::int64_t tick) override;
  bool finishWriting() override;
  void cancelWriting() override;

 private:
  std::shared_ptr<WriterLog> log_;
  Status status_ = Status::unknown;
};

ScreenVideoWriterFactory fakeWriterFactory(std::shared_ptr<WriterLog> log);

}  // namespace brimlet::testing
