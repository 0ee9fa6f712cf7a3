#pragma once

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/serial_queue.h"
#include "capture/audio_file_writer.h"
#include "capture/pause_clock.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "platform/audio/audio_server.h"

namespace brimlet {

// Records a take's system sound and microphone, each into its own file of
// the recording folder (system.caf, microphone.caf), from one capture of the
// sound server. Buffers are mapped through the pause clock and written on
// the recorder's queue ("Brimlet.AudioRecorder"); the stop finishes the files
// and writes audio-diagnostics.json. Lives as long as the controller and
// serves every take.
class AudioRecorder {
 public:
  // One track that produced a file.
  struct Recorded {
    AudioTrack::Kind kind = AudioTrack::Kind::system;
    // Recording time of the file's first frame.
    double startHostTime = 0;
    bool operator==(const Recorded&) const = default;
  };
  struct Stopped {
    std::vector<Recorded> recorded;  // microphone before system
    // The error with which a stream stopped on its own, else the first
    // writer's failure.
    std::exception_ptr error;
  };

  explicit AudioRecorder(std::shared_ptr<platform::AudioServer> server);
  ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  // The controller's shared clock, set before any take.
  void setPauseClock(std::shared_ptr<PauseClock> clock) { pauseClock_ = std::move(clock); }

  // Starts capturing the wanted sources into `bundle`. Blocks while the
  // sound server starts its streams (a few seconds at most): call it off the
  // main thread. Throws the server's error; the writers installed before
  // that are finished by the next stop().
  void start(bool systemAudio, const std::optional<std::string>& microphoneID,
             const RecordingBundle& bundle);
  // Ends the capture and finishes the files. Blocks until they are written;
  // never throws; harmless when nothing was started.
  Stopped stop();

  // The tracks of the take whose files have their first frame so far,
  // microphone before system. Any thread.
  std::vector<Recorded> startsSoFar() const;

  // Buffers dropped because the queue was far behind, this take.
  int droppedBuffers() const { return dropped_; }

 private:
  void handleSampleBuffer(platform::AudioCaptureStream::Output output,
                          const platform::AudioBuffer& buffer);
  void handleStreamStop(std::exception_ptr error);
  Stopped finishFiles();

  std::shared_ptr<platform::AudioServer> server_;
  std::shared_ptr<PauseClock> pauseClock_ = std::make_shared<PauseClock>();
  // Owned by the caller of start and stop.
  std::unique_ptr<platform::AudioCaptureStream> stream_;
  std::atomic<int> pending_ = 0;
  std::atomic<int> dropped_ = 0;
  // Confined to the queue.
  std::map<AudioTrack::Kind, std::unique_ptr<AudioFileWriter>> writers_;
  std::optional<RecordingBundle> bundle_;
  std::exception_ptr streamError_;
  mutable std::mutex startsLock_;  // guards starts_
  std::vector<Recorded> starts_;
  SerialQueue queue_{"Brimlet.AudioRecorder"};
};

}  // namespace brimlet
