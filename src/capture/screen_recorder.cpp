#include "capture/screen_recorder.h"

#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "capture/pause_clock.h"
#include "capture/recording_error.h"
#include "capture/recording_finishing.h"
#include "media/media_error.h"
#include "platform/host_clock.h"

namespace brimlet {

namespace {

Q_LOGGING_CATEGORY(screenLog, "brimlet.screen")

constexpr double kTicksPerSecond = 600;
// The movie's fragment interval: a still stretch reaches the file this late.
constexpr double kStillRepeatInterval = 0.5;

std::int64_t ticks(double seconds) { return std::llround(seconds * kTicksPerSecond); }

// The writer's own failure, as the error a stop reports.
std::exception_ptr writerError(const ScreenVideoWriter& writer) {
  if (std::optional<std::string> description = writer.errorDescription()) {
    return std::make_exception_ptr(MediaError("write recording.mov", *description));
  }
  return std::make_exception_ptr(RecordingError(RecordingError::Case::writeFailed));
}

}  // namespace

ScreenRecorder::ScreenRecorder(std::shared_ptr<platform::ScreenCapture> capture,
                               ScreenVideoWriterFactory makeWriter)
    : capture_(std::move(capture)),
      makeWriter_(std::move(makeWriter)),
      pauseClock_(std::make_shared<PauseClock>()) {}

ScreenRecorder::~ScreenRecorder() {
  stopStillTicker();
  std::unique_ptr<platform::ScreenStream> stream;
  {
    std::lock_guard lock(lock_);
    stream = std::move(stream_);
  }
  if (stream) stream->stopCapture();
  stream.reset();
  sampleQueue_.sync([&] { writer_.reset(); });
}

ScreenVideoWriterFactory ScreenRecorder::defaultWriterFactory() {
  return [](const std::filesystem::path& output, int width, int height) {
    return makeScreenMovieWriter(output, width, height);
  };
}

void ScreenRecorder::setPauseClock(std::shared_ptr<PauseClock> clock) {
  std::lock_guard lock(clockLock_);
  pauseClock_ = std::move(clock);
}

void ScreenRecorder::setOnUnexpectedStop(
    std::function<void(const platform::CaptureError&)> handler) {
  std::lock_guard lock(clockLock_);
  onUnexpectedStop_ = std::move(handler);
}

std::shared_ptr<PauseClock> ScreenRecorder::pauseClock() const {
  std::lock_guard lock(clockLock_);
  return pauseClock_;
}

std::optional<double> ScreenRecorder::firstFrameHostTime() const {
  std::lock_guard lock(lock_);
  return firstFrameHostTime_;
}

ScreenRecorder::Counters ScreenRecorder::counters() {
  return sampleQueue_.sync([&] { return counters_; });
}

void ScreenRecorder::start(const platform::ContentFilter& filter,
                           const std::filesystem::path& output, double width, double height,
                           int frameRate) {
  {
    std::lock_guard lock(lock_);
    firstFrameHostTime_.reset();
  }
  const int pixelWidth = static_cast<int>(width);
  const int pixelHeight = static_cast<int>(height);
  sampleQueue_.sync([&] { installWriter(makeWriter_(output, pixelWidth, pixelHeight)); });
  try {
    sampleQueue_.sync([&] {
      if (!writer_->startWriting()) std::rethrow_exception(writerError(*writer_));
    });
    platform::ScreenStreamConfiguration configuration;
    configuration.width = pixelWidth;
    configuration.height = pixelHeight;
    configuration.minimumFrameInterval = 1.0 / std::max(1, frameRate);
    configuration.showsCursor = false;
    configuration.scalesToFit = true;
    configuration.preservesAspectRatio = true;
    configuration.queueDepth = 6;
    std::unique_ptr<platform::ScreenStream> stream = capture_->makeStream(
        filter, configuration, sampleQueue_,
        [this](platform::ScreenSample sample) { appendFrame(std::move(sample)); },
        [this](const platform::CaptureError& error) { streamDidStop(error); });
    stream->startCapture();
    {
      std::lock_guard lock(lock_);
      stream_ = std::move(stream);
    }
    startStillTicker();
  } catch (...) {
    // No encoder and no open file may stay behind in a folder that the
    // failed start is about to remove.
    Taken taken = sampleQueue_.sync([&] { return takeWriter(); });
    if (taken.writer) taken.writer->cancelWriting();
    throw;
  }
}

void ScreenRecorder::installWriter(std::unique_ptr<ScreenVideoWriter> writer) {
  lastDelivery_ = platform::hostTimeSeconds();
  writer_ = std::move(writer);
  lastFrameTime_.reset();
  lastFrameTick_.reset();
  writeError_ = nullptr;
  counters_ = Counters{};
}

ScreenRecorder::Taken ScreenRecorder::takeWriter() {
  Taken taken;
  taken.writer = std::move(writer_);
  taken.writeError = writeError_;
  taken.lastFrameTick = lastFrameTick_;
  taken.counters = counters_;
  return taken;
}

void ScreenRecorder::appendFrame(platform::ScreenSample sample) {
  ++counters_.delivered;
  lastDelivery_ = platform::hostTimeSeconds();
  if (sample.status != platform::FrameStatus::complete || !sample.image) {
    ++counters_.idle;
    repeatWhileStill(sample.hostTime);
    return;
  }
  const std::optional<double> time = pauseClock()->recordingTime(sample.hostTime);
  if (!time) {
    ++counters_.paused;
    return;
  }
  if (!writerUsable()) return;
  double first = 0;
  {
    std::lock_guard lock(lock_);
    if (!firstFrameHostTime_) firstFrameHostTime_ = *time;
    first = *firstFrameHostTime_;
  }
  if (!writer_->sessionStarted()) writer_->startSession();
  // Compared as the file stores them: two frames closer than half a tick
  // share one, and the second would be refused by the muxer.
  const std::int64_t tick = ticks(*time - first);
  if (lastFrameTick_ && tick <= *lastFrameTick_) {
    ++counters_.outOfOrder;
    return;
  }
  if (!writer_->isReadyForMoreMediaData()) {
    ++counters_.busy;
    return;
  }
  if (writer_->append(*sample.image, tick)) {
    lastFrameTime_ = *time;
    lastFrameTick_ = tick;
    ++counters_.appended;
  } else {
    writeFailed();
  }
}

bool ScreenRecorder::writerUsable() {
  if (writeError_ || !writer_) return false;
  // The encoder's thread found the failure after an append was handed over.
  if (writer_->status() == ScreenVideoWriter::Status::failed) {
    writeFailed();
    return false;
  }
  return true;
}

void ScreenRecorder::writeFailed() {
  writeError_ = writerError(*writer_);
  // Nothing more reaches the file: the take ends now, as when its source
  // goes away, instead of going on for nothing until the person stops it.
  // The stream's end carries the write failure's text as its detail.
  streamDidStop(platform::CaptureError(platform::CaptureError::Case::failed,
                                       platform::CaptureError::Step::other, describe(writeError_)));
}

void ScreenRecorder::repeatWhileStill(double hostTime) {
  if (!lastFrameTime_ || !lastFrameTick_ || !writerUsable()) return;
  const std::optional<double> time = pauseClock()->recordingTime(hostTime);
  if (!time || *time - *lastFrameTime_ < kStillRepeatInterval) return;
  double first = 0;
  {
    std::lock_guard lock(lock_);
    if (!firstFrameHostTime_) return;
    first = *firstFrameHostTime_;
  }
  const std::int64_t tick = ticks(*time - first);
  if (tick <= *lastFrameTick_ || !writer_->isReadyForMoreMediaData()) return;
  if (writer_->appendLastPictureAgain(tick)) {
    lastFrameTime_ = *time;
    lastFrameTick_ = tick;
    ++counters_.repeated;
  } else {
    writeFailed();
  }
}

void ScreenRecorder::startStillTicker() {
  stopStillTicker();
  stillTicker_ = std::jthread([this](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock guard(mutex);
    while (!wake.wait_for(guard, stop, std::chrono::milliseconds(100), [] { return false; })) {
      if (stop.stop_requested()) return;
      // A capture that sends idle frames is left to them.
      const double now = platform::hostTimeSeconds();
      if (now - lastDelivery_.load() < kStillRepeatInterval) continue;
      sampleQueue_.async([this] { repeatWhileStill(platform::hostTimeSeconds()); });
    }
  });
}

void ScreenRecorder::stopStillTicker() {
  if (!stillTicker_.joinable()) return;
  stillTicker_.request_stop();
  stillTicker_.join();
}

void ScreenRecorder::streamDidStop(const platform::CaptureError& error) {
  std::function<void(const platform::CaptureError&)> handler;
  {
    std::lock_guard lock(clockLock_);
    handler = onUnexpectedStop_;
  }
  if (handler) handler(error);
}

ScreenRecorder::Stopped ScreenRecorder::stop() {
  platform::ScreenStream* stream = nullptr;
  {
    std::lock_guard lock(lock_);
    stream = stream_.get();
  }
  if (stream == nullptr) return {};
  // Read before the capture stops: the stop instant on the recording
  // timeline is now minus the time paused so far.
  const double now = platform::hostTimeSeconds();
  const double paused = pauseClock()->pausedDuration(now);
  stopStillTicker();
  stream->stopCapture();
  std::unique_ptr<platform::ScreenStream> ended;
  {
    std::lock_guard lock(lock_);
    ended = std::move(stream_);
  }
  ended.reset();
  // Samples queued before the capture stopped are handled first.
  Taken taken = sampleQueue_.sync([&] { return takeWriter(); });
  std::optional<double> first;
  {
    std::lock_guard lock(lock_);
    first = firstFrameHostTime_;
  }
  const Counters& c = taken.counters;
  qCInfo(screenLog,
         "Screen recording stopped: %lld frames delivered, %lld idle, %lld paused, %lld dropped "
         "with the encoder busy, %lld out of order, %lld appended, %lld repeated while still",
         static_cast<long long>(c.delivered), static_cast<long long>(c.idle),
         static_cast<long long>(c.paused), static_cast<long long>(c.busy),
         static_cast<long long>(c.outOfOrder), static_cast<long long>(c.appended),
         static_cast<long long>(c.repeated));

  if (taken.writer && first) {
    ScreenVideoWriter& writer = *taken.writer;
    const std::int64_t last = taken.lastFrameTick.value_or(0);
    writer.markAsFinished();
    const std::int64_t end = std::max(last, ticks(now - paused - *first));
    writer.endSession(end);
    if (writer.finishWriting() && writer.status() == ScreenVideoWriter::Status::completed) {
      return {first, static_cast<double>(end) / kTicksPerSecond};
    }
    if (taken.writeError) std::rethrow_exception(taken.writeError);
    std::rethrow_exception(writerError(writer));
  }
  if (taken.writer) taken.writer->cancelWriting();
  if (taken.writeError) std::rethrow_exception(taken.writeError);
  throw RecordingError(RecordingError::Case::noFrames);
}

}  // namespace brimlet
