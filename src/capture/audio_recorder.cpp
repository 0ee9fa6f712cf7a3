#include "capture/audio_recorder.h"

#include <algorithm>

#include "platform/atomic_file.h"

namespace brimlet {

namespace {

using Output = platform::AudioCaptureStream::Output;

// Buffers (about 10 ms each) waiting on the queue beyond which new ones are
// dropped rather than queued without bound; the writer fills the hole.
constexpr int queueDepth = 500;

struct TrackSettings {
  double discardLeading;
  double fadeIn;
};

TrackSettings settingsOf(AudioTrack::Kind kind) {
  return kind == AudioTrack::Kind::microphone ? TrackSettings{0.25, 0.05} : TrackSettings{0, 0};
}

}  // namespace

AudioRecorder::AudioRecorder(std::shared_ptr<platform::AudioServer> server)
    : server_(std::move(server)) {}

AudioRecorder::~AudioRecorder() {
  if (stream_) stream_->stop();
}

void AudioRecorder::start(bool systemAudio, const std::optional<std::string>& microphoneID,
                          const RecordingBundle& bundle) {
  if (!systemAudio && !microphoneID) {
    queue_.sync([this] { streamError_ = nullptr; });
    return;
  }
  dropped_ = 0;
  platform::AudioCaptureConfiguration configuration;
  configuration.capturesSystemAudio = systemAudio;
  configuration.microphoneID = microphoneID;
  platform::AudioCaptureStream::Handlers handlers;
  handlers.onBuffer = [this](Output output, platform::AudioBuffer buffer) {
    if (pending_.load() >= queueDepth) {
      dropped_ += 1;
      return;
    }
    pending_ += 1;
    queue_.async([this, output, buffer = std::move(buffer)] {
      handleSampleBuffer(output, buffer);
      pending_ -= 1;
    });
  };
  handlers.onStop = [this](Output, std::exception_ptr error) { handleStreamStop(error); };
  std::unique_ptr<platform::AudioCaptureStream> stream =
      server_->makeCaptureStream(configuration, std::move(handlers));

  std::map<AudioTrack::Kind, std::unique_ptr<AudioFileWriter>> writers;
  for (AudioTrack::Kind kind : {AudioTrack::Kind::system, AudioTrack::Kind::microphone}) {
    if (kind == AudioTrack::Kind::system ? !systemAudio : !microphoneID) continue;
    const TrackSettings settings = settingsOf(kind);
    writers[kind] = std::make_unique<AudioFileWriter>(bundle.audioFile(kind),
                                                      settings.discardLeading, settings.fadeIn);
  }
  {
    const std::lock_guard guard(startsLock_);
    starts_.clear();
  }
  queue_.sync([&] {
    writers_ = std::move(writers);
    bundle_ = bundle;
    streamError_ = nullptr;
  });
  stream->start();
  stream_ = std::move(stream);
}

void AudioRecorder::handleSampleBuffer(Output output, const platform::AudioBuffer& buffer) {
  const std::optional<double> t = pauseClock_->recordingTime(buffer.presentationTime);
  if (!t) return;
  const AudioTrack::Kind kind =
      output == Output::system ? AudioTrack::Kind::system : AudioTrack::Kind::microphone;
  const auto found = writers_.find(kind);
  if (found == writers_.end()) return;
  const bool started = found->second->startHostTime().has_value();
  found->second->append(buffer, *t);
  if (started) return;
  if (const std::optional<double> start = found->second->startHostTime()) {
    const std::lock_guard guard(startsLock_);
    starts_.push_back({kind, *start});
    std::sort(starts_.begin(), starts_.end(), [](const Recorded& a, const Recorded& b) {
      return enumName(a.kind) < enumName(b.kind);
    });
  }
}

std::vector<AudioRecorder::Recorded> AudioRecorder::startsSoFar() const {
  const std::lock_guard guard(startsLock_);
  return starts_;
}

void AudioRecorder::handleStreamStop(std::exception_ptr error) {
  queue_.async([this, error] {
    // One source going away leaves the other recording; the first such
    // error is the take's.
    if (!streamError_) streamError_ = error;
  });
}

AudioRecorder::Stopped AudioRecorder::stop() {
  if (stream_) {
    stream_->stop();
    stream_.reset();
  }
  return queue_.sync([this] { return finishFiles(); });
}

AudioRecorder::Stopped AudioRecorder::finishFiles() {
  Stopped stopped;
  stopped.error = streamError_;
  std::map<std::string, AudioFileWriter::Diagnostics> diagnostics;
  std::vector<std::pair<std::string, AudioFileWriter*>> ordered;
  for (auto& [kind, writer] : writers_) {
    ordered.emplace_back(std::string(enumName(kind)), writer.get());
  }
  std::sort(ordered.begin(), ordered.end());
  for (auto& [name, writer] : ordered) {
    writer->finish();
    if (!stopped.error) stopped.error = writer->error();
    if (const auto start = writer->startHostTime()) {
      stopped.recorded.push_back({*enumFromName<AudioTrack::Kind>(name), *start});
    }
    diagnostics[name] = writer->diagnostics();
  }
  if (bundle_ && !diagnostics.empty()) {
    try {
      platform::writeFileAtomically(bundle_->audioDiagnosticsFile(),
                                    encodeRecordingJson(diagnostics));
    } catch (...) {
      // The diagnostics are for people looking into a take; a take does not
      // fail for them.
    }
  }
  writers_.clear();
  bundle_.reset();
  return stopped;
}

}  // namespace brimlet
