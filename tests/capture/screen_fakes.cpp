#include "screen_fakes.h"

namespace brimlet::testing {

class FakeStream final : public platform::ScreenStream {
 public:
  FakeStream(FakeScreenCapture& owner, SerialQueue& queue, platform::ScreenCapture::Output output,
             platform::ScreenCapture::DidStop didStop)
      : owner_(owner),
        queue_(queue),
        output_(std::make_shared<platform::ScreenCapture::Output>(std::move(output))),
        didStop_(std::move(didStop)) {}
  ~FakeStream() override {
    std::lock_guard lock(owner_.mutex_);
    if (owner_.stream_ == this) owner_.stream_ = nullptr;
  }
  void startCapture() override {
    if (owner_.failStart) throw *owner_.failStart;
    running_ = true;
  }
  void stopCapture() override { running_ = false; }

  void send(platform::ScreenSample sample) {
    if (!running_) return;
    // Queued samples may run after the stream is gone, as a real stream's do.
    queue_.async([output = output_, sample = std::move(sample)] { (*output)(sample); });
  }
  void end(const platform::CaptureError& error) {
    running_ = false;
    didStop_(error);
  }

 private:
  FakeScreenCapture& owner_;
  SerialQueue& queue_;
  std::shared_ptr<platform::ScreenCapture::Output> output_;
  platform::ScreenCapture::DidStop didStop_;
  std::atomic<bool> running_{false};
};

std::unique_ptr<platform::ScreenStream> FakeScreenCapture::makeStream(
    const platform::ContentFilter& filter, const platform::ScreenStreamConfiguration& configuration,
    SerialQueue& queue, Output output, DidStop didStop) {
  lastFilter = filter;
  lastConfiguration = configuration;
  ++streamsMade;
  auto stream = std::make_unique<FakeStream>(*this, queue, std::move(output), std::move(didStop));
  std::lock_guard lock(mutex_);
  stream_ = stream.get();
  return stream;
}

void FakeScreenCapture::send(platform::FrameStatus status, double hostTime) {
  platform::ScreenSample sample;
  sample.status = status;
  sample.hostTime = hostTime;
  if (status == platform::FrameStatus::complete) {
    sample.image = std::make_shared<FakeImage>(lastConfiguration.width, lastConfiguration.height);
  }
  std::lock_guard lock(mutex_);
  if (stream_ != nullptr) stream_->send(std::move(sample));
}

void FakeScreenCapture::endStream(const platform::CaptureError& error) {
  std::lock_guard lock(mutex_);
  if (stream_ != nullptr) stream_->end(error);
}

bool FakeScreenWriter::startWriting() {
  std::lock_guard lock(log_->mutex);
  if (log_->refuseStart) {
    status_ = Status::failed;
    return false;
  }
  log_->started = true;
  status_ = Status::writing;
  return true;
}

ScreenVideoWriter::Status FakeScreenWriter::status() const { return status_; }

std::optional<std::string> FakeScreenWriter::errorDescription() const {
  std::lock_guard lock(log_->mutex);
  if (status_ != Status::failed) return std::nullopt;
  return log_->failureText;
}

void FakeScreenWriter::startSession() {
  std::lock_guard lock(log_->mutex);
  log_->sessionStarted = true;
}

bool FakeScreenWriter::sessionStarted() const {
  std::lock_guard lock(log_->mutex);
  return log_->sessionStarted;
}

bool FakeScreenWriter::isReadyForMoreMediaData() const {
  std::lock_guard lock(log_->mutex);
  return status_ == Status::writing && log_->ready;
}

bool FakeScreenWriter::append(const platform::ScreenImage&, std::int64_t tick) {
  std::lock_guard lock(log_->mutex);
  if (status_ != Status::writing) return false;
  if (log_->failAtAppend && *log_->failAtAppend == log_->ticks.size()) {
    status_ = Status::failed;
    log_->failAtAppend.reset();
    return false;
  }
  log_->ticks.push_back(tick);
  if (log_->failAfterAppend && *log_->failAfterAppend + 1 == log_->ticks.size()) {
    status_ = Status::failed;
    log_->failAfterAppend.reset();
  }
  return true;
}

bool FakeScreenWriter::appendLastPictureAgain(std::int64_t tick) {
  std::lock_guard lock(log_->mutex);
  if (status_ != Status::writing || log_->ticks.empty()) return false;
  log_->repeatedTicks.push_back(tick);
  return true;
}

void FakeScreenWriter::endSession(std::int64_t tick) {
  std::lock_guard lock(log_->mutex);
  log_->endTick = tick;
}

bool FakeScreenWriter::finishWriting() {
  std::lock_guard lock(log_->mutex);
  if (status_ != Status::writing) return false;
  log_->finished = true;
  status_ = Status::completed;
  return true;
}

void FakeScreenWriter::cancelWriting() {
  std::lock_guard lock(log_->mutex);
  log_->cancelled = true;
  if (status_ != Status::completed && status_ != Status::failed) status_ = Status::cancelled;
}

ScreenVideoWriterFactory fakeWriterFactory(std::shared_ptr<WriterLog> log) {
  return [log](const std::filesystem::path&, int, int) {
    return std::make_unique<FakeScreenWriter>(log);
  };
}

}  // namespace brimlet::testing
