#include "capture/webcam_recorder.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "capture/recording_error.h"
#include "platform/host_clock.h"

namespace brimlet {

namespace {

// The start checks for the first picture this often, this many times.
constexpr auto checkInterval = std::chrono::milliseconds(50);
constexpr int checks = 160;
// Frames waiting on the frame queue beyond which the camera's are dropped.
constexpr int queueDepth = 3;
// A last picture older than this at the stop means the camera stopped.
constexpr double stoppedEarlyAfter = 1.0;

}  // namespace

WebcamRecorder::WebcamRecorder(std::shared_ptr<platform::CameraSystem> cameras)
    : cameras_(std::move(cameras)) {}

WebcamRecorder::~WebcamRecorder() {
  sessionQueue_.sync([this] {
    if (source_) source_->stop();
    source_.reset();
  });
}

void WebcamRecorder::start(const std::optional<std::string>& cameraID,
                           const std::filesystem::path& outputFile, std::stop_token stop) {
  {
    const std::lock_guard guard(startLock_);
    startSoFar_.reset();
  }
  if (!cameraID) return;
  dropped_ = 0;
  frameQueue_.sync([&] { writer_ = std::make_unique<WebcamFileWriter>(outputFile); });
  sessionQueue_.sync([&] { configureSession(*cameraID); });

  std::mutex mutex;
  std::condition_variable_any wake;
  for (int slept = 0;; ++slept) {
    const auto [written, error] = frameQueue_.sync([this] {
      if (!writer_) return std::pair<std::optional<double>, std::exception_ptr>{};
      return std::pair{writer_->startHostTime(), writer_->error()};
    });
    if (error) std::rethrow_exception(error);
    if (written) {
      const std::lock_guard guard(startLock_);
      startSoFar_ = written;
      return;
    }
    if (slept == checks) throw RecordingError(RecordingError::Case::webcamNoPicture);
    std::unique_lock lock(mutex);
    if (wake.wait_for(lock, stop, checkInterval, [] { return false; }) || stop.stop_requested()) {
      throw std::system_error(std::make_error_code(std::errc::operation_canceled));
    }
  }
}

void WebcamRecorder::configureSession(const std::string& cameraID) {
  std::unique_ptr<platform::CameraSource> source =
      cameras_ ? cameras_->open(cameraID, platform::recordingCameraSize) : nullptr;
  if (!source) throw RecordingError(RecordingError::Case::webcamUnavailable);
  try {
    source->start([this](const platform::CameraFrame& frame) {
      if (pending_.load() >= queueDepth) {
        dropped_ += 1;
        return;
      }
      pending_ += 1;
      frameQueue_.async([this, frame] {
        handleFrame(frame);
        pending_ -= 1;
      });
    });
  } catch (const platform::CaptureError& error) {
    if (error.step() != platform::CaptureError::Step::cameraNoFormat) throw;
    throw RecordingError(RecordingError::Case::webcamUnavailable);
  }
  source_ = std::move(source);
  frameQueue_.sync([this] { sessionRunning_ = true; });
}

void WebcamRecorder::handleFrame(const platform::CameraFrame& frame) {
  if (!sessionRunning_ || !frame.data) return;
  const std::optional<double> t = pauseClock_->recordingTime(frame.hostTime);
  if (!t) return;
  if (writer_) writer_->append(frame, *t);
}

std::optional<double> WebcamRecorder::startSoFar() const {
  const std::lock_guard guard(startLock_);
  return startSoFar_;
}

WebcamRecorder::Stopped WebcamRecorder::stop() {
  const double now = platform::hostTimeSeconds();
  const double stopInstant = now - pauseClock_->pausedDuration(now);
  sessionQueue_.sync([this] {
    if (source_) source_->stop();
    source_.reset();
  });
  std::unique_ptr<WebcamFileWriter> writer = frameQueue_.sync([this] {
    sessionRunning_ = false;
    return std::move(writer_);
  });
  if (!writer) return {};
  writer->finish();
  Stopped stopped;
  stopped.startHostTime = writer->startHostTime();
  if (writer->error()) {
    stopped.problem = writer->error();
  } else if (!writer->lastHostTime() || stopInstant - *writer->lastHostTime() > stoppedEarlyAfter) {
    stopped.problem =
        std::make_exception_ptr(RecordingError(RecordingError::Case::webcamStoppedEarly));
  }
  return stopped;
}

}  // namespace brimlet
