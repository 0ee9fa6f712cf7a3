#include <QImage>
#include <atomic>
#include <mutex>

#include "base/serial_queue.h"
#include "capture/screen_video_writer.h"
#include "media/asset_writer.h"
#include "media/encoder_frame.h"
#include "media/media_error.h"
#include "platform/screen/screen_capture.h"

namespace brimlet {

namespace {

constexpr std::int32_t kTimeScale = 600;

// The asset writer and its input are used on `encoder_` only once writing
// has started; before that, and for the last steps, the caller reaches them
// through a sync onto the same queue.
class ScreenMovieWriter final : public ScreenVideoWriter {
 public:
  ScreenMovieWriter(const std::filesystem::path& output, int width, int height, int depth)
      : depth_(depth),
        writer_(media::makeAssetWriter(output, media::AssetFileType::quickTimeMovie)) {
    media::VideoInputSettings settings;
    settings.codec = media::VideoCodec::h264;
    settings.width = width;
    settings.height = height;
    settings.averageBitRate = screenVideoBitRate(width, height);
    settings.expectedSourceFrameRate = 60;
    settings.bt709ColorProperties = true;
    settings.allowFrameReordering = false;
    settings.expectsMediaDataInRealTime = true;
    settings.mediaTimeScale = kTimeScale;
    settings.maxKeyFrameIntervalDuration = 1;
    input_ = &writer_->addVideoInput(settings);
    writer_->setMovieFragmentInterval(0.5);
  }

  ~ScreenMovieWriter() override {
    // Frames still queued refer to the writer.
    encoder_.sync([] {});
  }

  bool startWriting() override {
    return encoder_.sync([&] {
      const bool started = writer_->startWriting();
      publish();
      return started;
    });
  }

  Status status() const override {
    std::lock_guard lock(mutex_);
    return status_;
  }

  std::optional<std::string> errorDescription() const override {
    std::lock_guard lock(mutex_);
    return error_;
  }

  void startSession() override {
    encoder_.sync([&] { writer_->startSession({0, kTimeScale}); });
    sessionStarted_ = true;
  }

  bool sessionStarted() const override { return sessionStarted_; }

  bool isReadyForMoreMediaData() const override {
    return pending_.load() < depth_ && status() == Status::writing && !finished_;
  }

  bool append(const platform::ScreenImage& image, std::int64_t tick) override {
    if (status() != Status::writing || finished_) return false;
    const QImage picture(image.pixels(), image.width(), image.height(), image.bytesPerLine(),
                         QImage::Format_RGB32);
    std::shared_ptr<media::Frame> frame;
    try {
      frame = std::make_shared<media::Frame>(media::makeEncoderFrame(picture));
    } catch (const std::exception& error) {
      std::lock_guard lock(mutex_);
      status_ = Status::failed;
      error_ = error.what();
      return false;
    }
    last_ = frame;
    handOver(std::move(frame), tick);
    return true;
  }

  bool appendLastPictureAgain(std::int64_t tick) override {
    if (status() != Status::writing || finished_ || !last_) return false;
    handOver(last_, tick);
    return true;
  }

  void markAsFinished() override {
    finished_ = true;
    encoder_.sync([] {});
  }

  void endSession(std::int64_t tick) override {
    encoder_.sync([&] { writer_->endSession({tick, kTimeScale}); });
  }

  bool finishWriting() override {
    finished_ = true;
    return encoder_.sync([&] {
      const bool completed = writer_->finishWriting();
      publish();
      return completed;
    });
  }

  void cancelWriting() override {
    finished_ = true;
    encoder_.sync([&] {
      writer_->cancelWriting();
      publish();
    });
  }

 private:
  void handOver(std::shared_ptr<media::Frame> frame, std::int64_t tick) {
    pending_.fetch_add(1);
    encoder_.async([this, frame = std::move(frame), tick] {
      if (writer_->status() == media::AssetWriter::Status::writing) {
        input_->append(**frame, {tick, kTimeScale});
        publish();
      }
      pending_.fetch_sub(1);
    });
  }

  // On the encoder's queue: the asset writer's status, for any thread.
  void publish() {
    std::lock_guard lock(mutex_);
    if (status_ == Status::failed) return;
    status_ = static_cast<Status>(static_cast<int>(writer_->status()));
    error_ = writer_->errorDescription();
  }

  const int depth_;
  std::unique_ptr<media::AssetWriter> writer_;
  media::AssetWriterVideoInput* input_ = nullptr;
  std::atomic<int> pending_{0};  // frames handed over and not yet encoded
  std::atomic<bool> finished_{false};
  bool sessionStarted_ = false;         // the caller's thread only
  std::shared_ptr<media::Frame> last_;  // the caller's thread only
  mutable std::mutex mutex_;            // guards status_ and error_
  Status status_ = Status::unknown;
  std::optional<std::string> error_;
  SerialQueue encoder_{"Brimlet.ScreenRecorder.encoder"};
};

}  // namespace

std::unique_ptr<ScreenVideoWriter> makeScreenMovieWriter(const std::filesystem::path& output,
                                                         int width, int height, int handoffDepth) {
  return std::make_unique<ScreenMovieWriter>(output, width, height, handoffDepth);
}

std::int64_t screenVideoBitRate(int width, int height) {
  const auto bits = static_cast<std::int64_t>(static_cast<double>(width) * height * 3);
  return std::max<std::int64_t>(bits, 4'000'000);
}

}  // namespace brimlet
