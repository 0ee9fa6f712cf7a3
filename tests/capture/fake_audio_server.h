#pragma once

#include <mutex>
#include <stdexcept>

#include "platform/audio/audio_server.h"

namespace brimlet::testing {

// A sound server whose one capture stream the test feeds by hand.
class FakeAudioServer final : public platform::AudioServer {
 public:
  using Output = platform::AudioCaptureStream::Output;

  bool isReachable() override {
    if (beforeAnswer) beforeAnswer();
    return reachable;
  }
  std::vector<platform::AudioInputDevice> microphones() override {
    if (beforeAnswer) beforeAnswer();
    return inputs;
  }
  void setInputsChangedHandler(std::function<void()> handler) override {
    inputsChanged = std::move(handler);
  }
  std::unique_ptr<platform::AudioCaptureStream> makeCaptureStream(
      const platform::AudioCaptureConfiguration& configuration,
      platform::AudioCaptureStream::Handlers handlers) override;

  // Through the handlers of the last stream made, as the server's thread would.
  void deliver(Output output, platform::AudioBuffer buffer) {
    std::lock_guard lock(mutex);
    if (running) handlers.onBuffer(output, std::move(buffer));
  }
  void endStream(Output output, const std::string& reason) {
    std::lock_guard lock(mutex);
    handlers.onStop(output, std::make_exception_ptr(platform::CaptureError(
                                platform::CaptureError::Case::failed,
                                platform::CaptureError::Step::other, reason)));
  }

  bool reachable = true;
  std::vector<platform::AudioInputDevice> inputs;
  // Runs before each answer, on the asking thread: a server that hangs.
  std::function<void()> beforeAnswer;
  std::function<void()> inputsChanged;
  std::optional<std::string> startFailure;
  int streamsMade = 0;
  platform::AudioCaptureConfiguration lastConfiguration;

  std::mutex mutex;  // guards handlers and running
  platform::AudioCaptureStream::Handlers handlers;
  bool running = false;
};

class FakeAudioStream final : public platform::AudioCaptureStream {
 public:
  explicit FakeAudioStream(FakeAudioServer& server) : server_(server) {}
  ~FakeAudioStream() override { stop(); }
  void start() override {
    if (server_.startFailure)
      throw platform::CaptureError(platform::CaptureError::Case::failed,
                                   platform::CaptureError::Step::other, *server_.startFailure);
    std::lock_guard lock(server_.mutex);
    server_.running = true;
  }
  void stop() override {
    std::lock_guard lock(server_.mutex);
    server_.running = false;
  }

 private:
  FakeAudioServer& server_;
};

inline std::unique_ptr<platform::AudioCaptureStream> FakeAudioServer::makeCaptureStream(
    const platform::AudioCaptureConfiguration& configuration,
    platform::AudioCaptureStream::Handlers newHandlers) {
  std::lock_guard lock(mutex);
  streamsMade += 1;
  lastConfiguration = configuration;
  handlers = std::move(newHandlers);
  return std::make_unique<FakeAudioStream>(*this);
}

}  // namespace brimlet::testing
