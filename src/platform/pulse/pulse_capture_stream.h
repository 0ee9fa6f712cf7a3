#pragma once

#include <pulse/pulseaudio.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_server.h"

namespace brimlet::platform {

class PulseServer;

// Up to two record streams of 32-bit float at the configured rate, fixed to
// their sources (a source that goes away ends its stream instead of moving
// it), with small fragments so that buffers arrive every 10 ms or so.
class PulseCaptureStream final : public AudioCaptureStream {
 public:
  PulseCaptureStream(std::shared_ptr<PulseServer> server, AudioCaptureConfiguration configuration,
                     Handlers handlers);
  ~PulseCaptureStream() override;

  void start() override;
  void stop() override;

 private:
  struct Record {
    PulseCaptureStream* owner = nullptr;
    Output output = Output::system;
    std::string source;
    pa_stream* stream = nullptr;
    bool running = false;  // reached the ready state
    bool ended = false;    // its stop was reported
    // Host time of the next frame, counted on from the frames delivered.
    std::optional<double> nextTime;
  };

  // With the lock held: the monitor source of the default output.
  std::string systemSoundSource();
  void connect(Record& record);
  void disconnectAll();
  static void onRead(pa_stream* stream, std::size_t bytes, void* record);
  static void onState(pa_stream* stream, void* record);

  std::shared_ptr<PulseServer> server_;
  AudioCaptureConfiguration configuration_;
  Handlers handlers_;
  std::vector<std::unique_ptr<Record>> records_;  // under the lock
};

}  // namespace brimlet::platform
