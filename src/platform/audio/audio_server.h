#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_buffer.h"
#include "platform/capture_error.h"

namespace brimlet::platform {

// A sound input the user may pick: the server's unique name and the
// description it shows.
struct AudioInputDevice {
  std::string id;
  std::string name;
  bool operator==(const AudioInputDevice&) const = default;
};

// What one take captures: the system's sound (the monitor of the default
// output at the start of the take), a microphone, or both, in one format
// fixed at the stream.
struct AudioCaptureConfiguration {
  bool capturesSystemAudio = false;
  std::optional<std::string> microphoneID;
  int sampleRate = 48000;
  int channels = 2;
};

// The capture of one take. Buffers arrive on the sound server's thread,
// stamped on the host clock as the time of their first frame; handlers must
// return quickly and never call back into the stream.
class AudioCaptureStream {
 public:
  enum class Output { system, microphone };
  struct Handlers {
    std::function<void(Output, AudioBuffer)> onBuffer;
    // The stream stopped on its own (failed, or its device went away); no
    // more buffers of that output come.
    std::function<void(Output, std::exception_ptr)> onStop;
  };

  virtual ~AudioCaptureStream() = default;
  // Connects and starts the record streams; blocks until they run or fail
  // (a few seconds at most). Throws CaptureError.
  virtual void start() = 0;
  // Stops capturing; no handler runs once this returns. Harmless twice.
  virtual void stop() = 0;
};

// The sound server of the session.
class AudioServer {
 public:
  virtual ~AudioServer() = default;
  // Whether the server answers.
  virtual bool isReachable() = 0;
  // The inputs that are not monitors of an output, in the server's order;
  // empty when the server does not answer.
  virtual std::vector<AudioInputDevice> microphones() = 0;
  // Called (on the server's thread) whenever inputs are added or removed,
  // from the next query of the server on. Returns at once; a handler under
  // way when it is replaced has ended by then.
  virtual void setInputsChangedHandler(std::function<void()> handler) = 0;
  // A stream for the configuration, not yet started.
  virtual std::unique_ptr<AudioCaptureStream> makeCaptureStream(
      const AudioCaptureConfiguration& configuration, AudioCaptureStream::Handlers handlers) = 0;
};

// The PulseAudio server (also PipeWire's PulseAudio service), connected on
// first use.
std::shared_ptr<AudioServer> makePulseAudioServer();

}  // namespace brimlet::platform
