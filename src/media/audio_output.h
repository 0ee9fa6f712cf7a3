#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brimlet::media {

inline constexpr int audioOutputSampleRate = 48000;

// Where a player's sound goes: 48 kHz stereo float, pulled by the output
// from a thread of its own, and the clock that says how much of it has been
// heard, which is the master clock of playback.
class AudioOutput {
 public:
  // Fills `out` with up to `frames` interleaved stereo frames and returns how
  // many it filled; the rest is played as silence. Called on the output's
  // thread only, never after stop() returned.
  using Source = std::function<std::int64_t(float* out, std::int64_t frames)>;

  virtual ~AudioOutput() = default;

  // Starts pulling sound from `source`; the clock starts again at 0.
  virtual void start(Source source) = 0;
  // Stops pulling. On return the source is no longer called. Harmless when
  // not started.
  virtual void stop() = 0;
  // Seconds of sound heard since start; never goes back while running; 0
  // before the first start. Any thread.
  virtual double clock() const = 0;
};

// Plays to nowhere: pulls the sound at the pace of the monotonic clock on a
// thread of its own and hands it to `tap` (tests read the mix there), so a
// player runs as it would with a sound device. The clock is the monotonic
// clock since start.
class NullAudioOutput : public AudioOutput {
 public:
  using Tap = std::function<void(const float* samples, std::int64_t frames)>;

  explicit NullAudioOutput(Tap tap = {});
  ~NullAudioOutput() override;

  void start(Source source) override;
  void stop() override;
  double clock() const override;

 private:
  void run(std::stop_token stop, Source source);

  Tap tap_;
  mutable std::mutex mutex_;  // guards started_ and running_
  std::chrono::steady_clock::time_point started_{};
  bool running_ = false;
  double stoppedAt_ = 0;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

// The sound output of a preview: Qt Multimedia's sink on the desktop's
// default sound device; a NullAudioOutput (the monotonic clock) when there
// is no device. It plays silence while a take records the system's sound
// (platform::OwnSoundSilence). Any thread.
std::unique_ptr<AudioOutput> makeAudioOutput();

}  // namespace brimlet::media
