#include "media/audio_output.h"

#include <algorithm>

namespace brimlet::media {

namespace {

// The null output pulls in steps of this length, as a sound server would.
constexpr std::chrono::milliseconds kNullPeriod{10};

}  // namespace

NullAudioOutput::NullAudioOutput(Tap tap) : tap_(std::move(tap)) {}

NullAudioOutput::~NullAudioOutput() { stop(); }

void NullAudioOutput::start(Source source) {
  stop();
  {
    std::lock_guard lock(mutex_);
    started_ = std::chrono::steady_clock::now();
    running_ = true;
  }
  thread_ = std::jthread([this, source = std::move(source)](std::stop_token stop) mutable {
    run(stop, std::move(source));
  });
}

void NullAudioOutput::stop() {
  if (thread_.joinable()) {
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
  }
  std::lock_guard lock(mutex_);
  if (running_) {
    stoppedAt_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }
  running_ = false;
}

double NullAudioOutput::clock() const {
  std::lock_guard lock(mutex_);
  if (!running_) return stoppedAt_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void NullAudioOutput::run(std::stop_token stop, Source source) {
  std::vector<float> buffer;
  std::int64_t pulled = 0;
  std::unique_lock lock(mutex_);
  const auto start = started_;
  while (!stop.stop_requested()) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // One period ahead of the clock, as a device's buffer is.
    const auto due = static_cast<std::int64_t>(
        (elapsed + std::chrono::duration<double>(kNullPeriod).count()) * audioOutputSampleRate);
    if (due > pulled) {
      const std::int64_t frames = due - pulled;
      lock.unlock();
      buffer.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
      const std::int64_t filled =
          std::clamp<std::int64_t>(source(buffer.data(), frames), 0, frames);
      std::fill(buffer.begin() + filled * 2, buffer.end(), 0.0f);
      if (tap_) tap_(buffer.data(), frames);
      pulled += frames;
      lock.lock();
    }
    wake_.wait_for(lock, stop, kNullPeriod, [] { return false; });
  }
}

}  // namespace brimlet::media
