#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_server.h"

namespace brimlet::platform {

// Holds the threaded main loop's lock for its scope.
class PulseLock {
 public:
  explicit PulseLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop); }
  ~PulseLock() { pa_threaded_mainloop_unlock(loop_); }
  PulseLock(const PulseLock&) = delete;
  PulseLock& operator=(const PulseLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// One connection to the sound server, run by a threaded main loop
// ("Brimlet.Pulse"); every call into libpulse holds its lock. The context is
// connected on first use and again after the server went away. The queries
// block their caller for a few seconds at most: call them on workers, never
// on the main thread.
class PulseServer final : public AudioServer, public std::enable_shared_from_this<PulseServer> {
 public:
  PulseServer();
  ~PulseServer() override;

  bool isReachable() override;
  std::vector<AudioInputDevice> microphones() override;
  void setInputsChangedHandler(std::function<void()> handler) override;
  std::unique_ptr<AudioCaptureStream> makeCaptureStream(
      const AudioCaptureConfiguration& configuration,
      AudioCaptureStream::Handlers handlers) override;

  pa_threaded_mainloop* loop() const { return loop_; }
  // With the lock held: a ready context, connecting first when needed; null
  // when the server does not answer within a few seconds.
  pa_context* readyContext();
  // With the lock held: lets the loop run until `done` holds or `timeout`
  // passes; false on timeout.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // With the lock held: the server's description of the context's last error.
  std::string lastError() const;

 private:
  static void onSubscription(pa_context* context, pa_subscription_event_type_t type,
                             std::uint32_t index, void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;        // under the lock
  std::function<void()> inputsChanged_;  // under the lock
};

}  // namespace brimlet::platform
