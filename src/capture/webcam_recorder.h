#pragma once

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "base/serial_queue.h"
#include "capture/pause_clock.h"
#include "capture/webcam_file_writer.h"
#include "platform/camera/camera_source.h"

namespace brimlet {

// Records the chosen camera into webcam.mov while a take runs. Frames come
// from the camera's own thread and are handed to the frame queue, at most a
// few at a time (what does not fit is dropped, so the camera never waits on
// the encoder); there each is mapped through the pause clock and written.
// The start returns only once a picture is in the file. Lives as long as the
// controller and serves every take.
class WebcamRecorder {
 public:
  struct Stopped {
    // Recording time of the first picture written.
    std::optional<double> startHostTime;
    // The writer's failure, or RecordingError (webcamStoppedEarly).
    std::exception_ptr problem;
  };

  explicit WebcamRecorder(std::shared_ptr<platform::CameraSystem> cameras);
  ~WebcamRecorder();
  WebcamRecorder(const WebcamRecorder&) = delete;
  WebcamRecorder& operator=(const WebcamRecorder&) = delete;

  // The controller's shared clock, set before any take.
  void setPauseClock(std::shared_ptr<PauseClock> clock) { pauseClock_ = std::move(clock); }

  // Starts the camera with the id and waits for its first picture in
  // `outputFile`: blocks for up to about 8 s, so call it off the main thread.
  // No id: returns at once. Throws RecordingError (webcamUnavailable,
  // webcamNoPicture), the platform's or the writer's error, or
  // std::system_error (operation_canceled) when `stop` is requested while
  // waiting. A failed start is cleaned up by stop().
  void start(const std::optional<std::string>& cameraID, const std::filesystem::path& outputFile,
             std::stop_token stop = {});
  // Stops the camera and finishes the file; blocks until it is written.
  // Never throws; harmless when nothing was started.
  Stopped stop();

  // The recording time of the take's first picture, once start() returned.
  // Any thread.
  std::optional<double> startSoFar() const;

  // Frames dropped because the frame queue was full, this take.
  int droppedFrames() const { return dropped_; }

 private:
  void configureSession(const std::string& cameraID);
  void handleFrame(const platform::CameraFrame& frame);

  std::shared_ptr<platform::CameraSystem> cameras_;
  std::shared_ptr<PauseClock> pauseClock_ = std::make_shared<PauseClock>();
  // Frames handed to the frame queue and not yet handled.
  std::atomic<int> pending_ = 0;
  std::atomic<int> dropped_ = 0;
  // Confined to the frame queue: the take's writer, and whether the
  // camera's session runs (frames before that are ignored).
  std::unique_ptr<WebcamFileWriter> writer_;
  bool sessionRunning_ = false;
  // Confined to the session queue.
  std::unique_ptr<platform::CameraSource> source_;
  mutable std::mutex startLock_;  // guards startSoFar_
  std::optional<double> startSoFar_;
  SerialQueue frameQueue_{"Brimlet.WebcamRecorder.frames"};
  SerialQueue sessionQueue_{"Brimlet.WebcamRecorder.session"};
};

}  // namespace brimlet
