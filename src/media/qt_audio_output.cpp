// The sound output on the desktop's sound server, through Qt Multimedia.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "media/audio_output.h"
#include "platform/audio/own_sound_silence.h"

namespace brimlet::media {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBytesPerFrame = 2 * sizeof(float);

// What the sink and its pulling device share with the player's threads.
struct SinkState {
  std::mutex mutex;  // guards everything below
  AudioOutput::Source source;
  std::int64_t delivered = 0;
  std::int64_t latencyFrames = 0;
  // The clock at the last pull and when it was taken.
  double pulledClock = 0;
  double pullLength = 0;
  Clock::time_point pulledAt{};
  Clock::time_point started{};
  double highest = 0;
  bool running = false;
  // The sink failed: the clock runs on the monotonic clock from `started`.
  bool failed = false;
};

// Hands the sink whatever the source gives, padded with silence, so that the
// sink never runs dry and stops pulling.
class PullDevice : public QIODevice {
 public:
  explicit PullDevice(std::shared_ptr<SinkState> state) : state_(std::move(state)) {}

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 length) override {
    const std::int64_t frames = length / kBytesPerFrame;
    if (frames <= 0) return 0;
    float* out = reinterpret_cast<float*>(data);
    bool running = false;
    {
      std::lock_guard lock(state_->mutex);
      running = state_->running && state_->source;
    }
    // The source is set before the sink starts and cleared after it stopped,
    // both on other threads while this one pulls nothing: it is called
    // without the lock, so that the clock never waits for the mix.
    std::int64_t filled = 0;
    if (running) filled = std::clamp<std::int64_t>(state_->source(out, frames), 0, frames);
    // A take records the system's sound: ours must not be in it. The source
    // is still pulled, so that playback and its clock go on.
    if (platform::OwnSoundSilence::isActive()) filled = 0;
    std::fill(out + filled * 2, out + frames * 2, 0.0f);
    std::lock_guard lock(state_->mutex);
    state_->delivered += frames;
    const auto now = Clock::now();
    state_->pulledClock =
        static_cast<double>(std::max<std::int64_t>(0, state_->delivered - state_->latencyFrames)) /
        audioOutputSampleRate;
    state_->pullLength = static_cast<double>(frames) / audioOutputSampleRate;
    state_->pulledAt = now;
    return frames * kBytesPerFrame;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<SinkState> state_;
};

// Lives on the output's thread, where the sink and its device are made,
// started and stopped.
class SinkWorker : public QObject {
 public:
  SinkWorker(QAudioDevice device, std::shared_ptr<SinkState> state)
      : device_(std::move(device)), state_(std::move(state)) {}

  void start() {
    stop();
    QAudioFormat format;
    format.setSampleRate(audioOutputSampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    pull_ = std::make_unique<PullDevice>(state_);
    pull_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device_, format);
    // About a tenth of a second: short enough that a change of the mix is
    // heard at once, long enough for a busy machine.
    sink_->setBufferSize(audioOutputSampleRate / 10 * kBytesPerFrame);
    sink_->start(pull_.get());
    const bool failed = sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState;
    std::lock_guard lock(state_->mutex);
    state_->latencyFrames = sink_->bufferSize() / kBytesPerFrame;
    state_->failed = failed;
  }

  void stop() {
    if (sink_) sink_->stop();
    sink_.reset();
    pull_.reset();
  }

 private:
  QAudioDevice device_;
  std::shared_ptr<SinkState> state_;
  std::unique_ptr<PullDevice> pull_;
  std::unique_ptr<QAudioSink> sink_;
};

class QtAudioOutput : public AudioOutput {
 public:
  explicit QtAudioOutput(QAudioDevice device) : state_(std::make_shared<SinkState>()) {
    thread_.setObjectName("preview sound");
    worker_ = new SinkWorker(std::move(device), state_);
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
  }

  ~QtAudioOutput() override {
    stop();
    thread_.quit();
    thread_.wait();
  }

  void start(Source source) override {
    stop();
    {
      std::lock_guard lock(state_->mutex);
      state_->source = std::move(source);
      state_->delivered = 0;
      state_->pulledClock = 0;
      state_->pullLength = 0;
      state_->highest = 0;
      state_->started = Clock::now();
      state_->pulledAt = state_->started;
      state_->running = true;
      state_->failed = false;
    }
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->start(); }, Qt::BlockingQueuedConnection);
  }

  void stop() override {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->running) return;
    }
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->stop(); }, Qt::BlockingQueuedConnection);
    std::lock_guard lock(state_->mutex);
    state_->highest = clockLocked();
    state_->running = false;
    state_->source = nullptr;
  }

  double clock() const override {
    std::lock_guard lock(state_->mutex);
    return clockLocked();
  }

 private:
  double clockLocked() const {
    if (!state_->running) return state_->highest;
    const auto now = Clock::now();
    double clock = 0;
    if (state_->failed) {
      clock = std::chrono::duration<double>(now - state_->started).count();
    } else {
      // Between two pulls the sound goes on playing for at most one pull.
      const double since = std::chrono::duration<double>(now - state_->pulledAt).count();
      clock = state_->pulledClock + std::min(since, state_->pullLength);
    }
    state_->highest = std::max(state_->highest, clock);
    return state_->highest;
  }

  std::shared_ptr<SinkState> state_;
  QThread thread_;
  SinkWorker* worker_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> makeAudioOutput() {
  if (QCoreApplication::instance() != nullptr) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!device.isNull()) return std::make_unique<QtAudioOutput>(device);
  }
  return std::make_unique<NullAudioOutput>();
}

}  // namespace brimlet::media
