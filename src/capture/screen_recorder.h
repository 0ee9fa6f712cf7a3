#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/serial_queue.h"
#include "capture/screen_video_writer.h"
#include "platform/screen/content_filter.h"
#include "platform/screen/screen_capture.h"

namespace brimlet {

class PauseClock;

// Records the picture of the chosen display or window into recording.mov.
// Frames arrive on the recorder's sample queue; what must not reach the file
// (frames that are not complete, frames inside a pause, frames out of order,
// frames that find the encoder busy) is dropped there and counted, and the
// rest goes to the writer. The first accepted frame is time zero of the file;
// times are recording times of the shared pause clock, so a pause leaves no
// gap. While the picture stays still, the last picture is appended again
// every half second, so that a crash keeps the take up to its last moments
// (the muxer writes a movie fragment only when a later frame comes): on the
// idle frames of a capture that sends them, and on a ticker of the
// recorder's own for one that sends nothing while nothing changes (a
// PipeWire cast). The cursor is not in the picture.
class ScreenRecorder {
 public:
  // What a take delivered; logged at every stop.
  struct Counters {
    std::int64_t delivered = 0;   // every sample the stream sent
    std::int64_t idle = 0;        // not complete (idle, blank, ...): no new picture
    std::int64_t paused = 0;      // inside a pause
    std::int64_t busy = 0;        // the encoder's hand-off was full
    std::int64_t outOfOrder = 0;  // not later (in ticks) than the frame before
    std::int64_t appended = 0;
    std::int64_t repeated = 0;  // the last picture again, during a still stretch
    bool operator==(const Counters&) const = default;
  };

  struct Stopped {
    // Recording time of the first accepted frame; none without one.
    std::optional<double> firstFrameTime;
    // Length of the video in seconds.
    double duration = 0;
  };

  // The capture service and the writer of recording.mov; tests give fakes.
  explicit ScreenRecorder(
      std::shared_ptr<platform::ScreenCapture> capture = platform::systemScreenCapture(),
      ScreenVideoWriterFactory makeWriter = defaultWriterFactory());
  // Stops a running capture and drops its writer unfinished.
  ~ScreenRecorder();
  ScreenRecorder(const ScreenRecorder&) = delete;
  ScreenRecorder& operator=(const ScreenRecorder&) = delete;

  // The clock shared with the controller and the other recorders; the
  // recorder starts with one of its own. Not while a take runs.
  void setPauseClock(std::shared_ptr<PauseClock> clock);
  // Called, on a thread of the capture's, when the capture ends by itself
  // (the window closed, the display went away, the server died), with the
  // capture's own error, and once when a frame cannot be written (a full
  // disk), with the writer's error: the take cannot go on. Set before
  // start.
  void setOnUnexpectedStop(std::function<void(const platform::CaptureError&)> handler);

  // Starts a take: makes the writer for `output`, starts it, and starts the
  // capture of `filter` at `width` × `height` pixels (whole, even numbers).
  // Blocks until the capture runs (tens of milliseconds); run it off the
  // main thread. Throws the writer's or the capture's error, or
  // RecordingError::writeFailed; a failed start leaves no writer open and no
  // file behind.
  void start(const platform::ContentFilter& filter, const std::filesystem::path& output,
             double width, double height, int frameRate);
  // Ends the take and finishes the file, which lasts until the stop (its
  // last frame held) and never ends before its last frame. Any thread;
  // blocks until the file is written. Without a running capture: no time and
  // 0. Throws the first write failure, the writer's error,
  // RecordingError::writeFailed, or RecordingError::noFrames (the file is then
  // removed) when no frame was accepted.
  Stopped stop();

  // Recording time of the take's first accepted frame so far.
  std::optional<double> firstFrameHostTime() const;
  // The counters of the running take, or of the last one after its stop.
  Counters counters();

  static ScreenVideoWriterFactory defaultWriterFactory();

 private:
  struct Taken {
    std::unique_ptr<ScreenVideoWriter> writer;
    std::exception_ptr writeError;
    std::optional<std::int64_t> lastFrameTick;
    Counters counters;
  };
  // On the sample queue.
  void installWriter(std::unique_ptr<ScreenVideoWriter> writer);
  Taken takeWriter();
  void appendFrame(platform::ScreenSample sample);
  void repeatWhileStill(double hostTime);
  void startStillTicker();
  void stopStillTicker();
  bool writerUsable();
  void writeFailed();
  void streamDidStop(const platform::CaptureError& error);
  std::shared_ptr<PauseClock> pauseClock() const;

  std::shared_ptr<platform::ScreenCapture> capture_;
  ScreenVideoWriterFactory makeWriter_;

  mutable std::mutex lock_;  // guards stream_ and firstFrameHostTime_
  std::unique_ptr<platform::ScreenStream> stream_;
  std::optional<double> firstFrameHostTime_;

  mutable std::mutex clockLock_;  // guards pauseClock_ and onUnexpectedStop_
  std::shared_ptr<PauseClock> pauseClock_;
  std::function<void(const platform::CaptureError&)> onUnexpectedStop_;

  // Only on sampleQueue_.
  std::unique_ptr<ScreenVideoWriter> writer_;
  std::optional<double> lastFrameTime_;
  std::optional<std::int64_t> lastFrameTick_;
  std::exception_ptr writeError_;
  Counters counters_;

  // When the last sample came, on the host clock: the ticker's cue.
  std::atomic<double> lastDelivery_{0};
  // Queues a still check ten times a second while a capture runs; started
  // and stopped by start() and stop(), never running when the queue goes.
  std::jthread stillTicker_;

  // Last, so that it goes first: work still queued finds every other member.
  SerialQueue sampleQueue_{"Brimlet.ScreenRecorder.samples"};
};

}  // namespace brimlet
