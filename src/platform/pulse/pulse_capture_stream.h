#pragma once

#include <pulse/pulseaudio.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_server.h"
#include "platform/audio/own_sound_silence.h"

namespace brimlet::platform {

class PulseServer;

// Up to two record streams of 32-bit float at the configured rate, fixed to
// their sources (a source that goes away ends its stream instead of moving
// it), with small fragments so that buffers arrive every 10 ms or so. While
// it records the system's sound, the program's own outputs are silent
// (OwnSoundSilence).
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
  // With the lock held: mutes this process's playback streams on the
  // server, so that what they hold already never reaches the monitor;
  // unmuteOwnPlayback undoes it for those it muted.
  void muteOwnPlayback();
  void unmuteOwnPlayback();
  void connect(Record& record);
  void disconnectAll();
  static void onRead(pa_stream* stream, std::size_t bytes, void* record);
  static void onState(pa_stream* stream, void* record);

  std::shared_ptr<PulseServer> server_;
  AudioCaptureConfiguration configuration_;
  Handlers handlers_;
  std::vector<std::unique_ptr<Record>> records_;  // under the lock
  std::optional<OwnSoundSilence> silence_;        // under the lock
  std::vector<std::uint32_t> mutedInputs_;        // under the lock
};

}  // namespace brimlet::platform
