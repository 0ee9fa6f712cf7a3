#include "platform/pulse/pulse_capture_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/host_clock.h"
#include "platform/pulse/pulse_server.h"

namespace brimlet::platform {

namespace {

// Seconds of sound per fragment the server sends.
constexpr double fragmentSeconds = 0.01;
// Buffers are stamped by counting frames on from the last measured time while
// the measured times stay within this of the count, which keeps the stamps
// free of the latency estimate's jitter; beyond it the measured time holds
// (the server lost frames, or the device's clock runs apart from the host's),
// and the writer fills or trims the difference.
constexpr double jitter = 0.2;

// Why a stream could not start or ended: the cases a person is told apart,
// the server's own text for the rarer ones.
CaptureError streamError(int error, AudioCaptureStream::Output output, bool started) {
  const bool microphone = output == AudioCaptureStream::Output::microphone;
  using Step = CaptureError::Step;
  const Step step = started
                        ? (microphone ? Step::microphoneStopped : Step::systemSoundStopped)
                        : (microphone ? Step::microphoneNotStarted : Step::systemSoundNotStarted);
  switch (error) {
    case PA_ERR_NOENTITY:
      return CaptureError(CaptureError::Case::deviceMissing, step, pa_strerror(error));
    case PA_ERR_KILLED:
      return CaptureError(CaptureError::Case::deviceGone, step, pa_strerror(error));
    case PA_ERR_CONNECTIONTERMINATED:
      return CaptureError(CaptureError::Case::serverUnavailable, step, pa_strerror(error));
    default:
      return CaptureError(CaptureError::Case::failed, step, pa_strerror(error));
  }
}

}  // namespace

PulseCaptureStream::PulseCaptureStream(std::shared_ptr<PulseServer> server,
                                       AudioCaptureConfiguration configuration, Handlers handlers)
    : server_(std::move(server)),
      configuration_(std::move(configuration)),
      handlers_(std::move(handlers)) {}

PulseCaptureStream::~PulseCaptureStream() { stop(); }

std::string PulseCaptureStream::systemSoundSource() {
  pa_context* context = server_->readyContext();
  struct Query {
    std::string sink;
    std::string monitor;
    bool done = false;
  } query;
  auto finish = [&](pa_operation* operation) {
    if (operation == nullptr) return false;
    const bool finished = server_->waitUntil([&] { return query.done; });
    if (!finished) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return finished;
  };
  const bool named = finish(pa_context_get_server_info(
      context,
      [](pa_context*, const pa_server_info* info, void* data) {
        auto* into = static_cast<Query*>(data);
        if (info != nullptr && info->default_sink_name != nullptr) {
          into->sink = info->default_sink_name;
        }
        into->done = true;
      },
      &query));
  if (!named || query.sink.empty()) {
    throw CaptureError(CaptureError::Case::deviceMissing, CaptureError::Step::noSoundOutput);
  }
  query.done = false;
  finish(pa_context_get_sink_info_by_name(
      context, query.sink.c_str(),
      [](pa_context*, const pa_sink_info* info, int last, void* data) {
        auto* into = static_cast<Query*>(data);
        if (last == 0 && info != nullptr && info->monitor_source_name != nullptr) {
          into->monitor = info->monitor_source_name;
        }
        if (last != 0) into->done = true;
      },
      &query));
  return query.monitor.empty() ? query.sink + ".monitor" : query.monitor;
}

void PulseCaptureStream::connect(Record& record) {
  pa_context* context = server_->readyContext();
  const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE,
                                    static_cast<std::uint32_t>(configuration_.sampleRate),
                                    static_cast<std::uint8_t>(configuration_.channels)};
  const char* name = record.output == Output::system ? "System sound" : "Microphone";
  record.stream = pa_stream_new(context, name, &sampleFormat, nullptr);
  if (record.stream == nullptr)
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::other, server_->lastError());
  pa_stream_set_read_callback(record.stream, &PulseCaptureStream::onRead, &record);
  pa_stream_set_state_callback(record.stream, &PulseCaptureStream::onState, &record);
  pa_buffer_attr attributes;
  std::memset(&attributes, 0xff, sizeof attributes);
  attributes.fragsize = static_cast<std::uint32_t>(
      pa_usec_to_bytes(static_cast<pa_usec_t>(fragmentSeconds * PA_USEC_PER_SEC), &sampleFormat));
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY |
                                     PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
  if (pa_stream_connect_record(record.stream, record.source.c_str(), &attributes, flags) < 0) {
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::other, server_->lastError());
  }
}

void PulseCaptureStream::start() {
  PulseLock lock(server_->loop());
  if (!records_.empty()) return;
  if (server_->readyContext() == nullptr) {
    throw CaptureError(CaptureError::Case::serverUnavailable,
                       CaptureError::Step::soundServerSilent);
  }
  try {
    if (configuration_.capturesSystemAudio) {
      auto record = std::make_unique<Record>();
      record->owner = this;
      record->output = Output::system;
      record->source = systemSoundSource();
      records_.push_back(std::move(record));
      // Our outputs play silence from now on; what they have handed the
      // server already is muted there, before the record stream connects.
      silence_.emplace();
      muteOwnPlayback();
    }
    if (configuration_.microphoneID) {
      auto record = std::make_unique<Record>();
      record->owner = this;
      record->output = Output::microphone;
      record->source = *configuration_.microphoneID;
      records_.push_back(std::move(record));
    }
    for (auto& record : records_) connect(*record);
    const bool settled = server_->waitUntil([this] {
      for (const auto& record : records_) {
        const pa_stream_state_t state = pa_stream_get_state(record->stream);
        if (!PA_STREAM_IS_GOOD(state)) return true;
        if (state != PA_STREAM_READY) return false;
      }
      return true;
    });
    for (const auto& record : records_) {
      if (pa_stream_get_state(record->stream) != PA_STREAM_READY) {
        pa_context* context = server_->readyContext();
        const int error = context != nullptr ? pa_context_errno(context) : PA_ERR_CONNECTIONREFUSED;
        if (!settled) {
          throw CaptureError(CaptureError::Case::failed, CaptureError::Step::soundNotStartedInTime);
        }
        throw streamError(error, record->output, false);
      }
      record->running = true;
    }
  } catch (...) {
    disconnectAll();
    throw;
  }
}

void PulseCaptureStream::disconnectAll() {
  for (auto& record : records_) {
    if (record->stream == nullptr) continue;
    pa_stream_set_read_callback(record->stream, nullptr, nullptr);
    pa_stream_set_state_callback(record->stream, nullptr, nullptr);
    pa_stream_disconnect(record->stream);
    pa_stream_unref(record->stream);
    record->stream = nullptr;
  }
  records_.clear();
  unmuteOwnPlayback();
  silence_.reset();
}

void PulseCaptureStream::muteOwnPlayback() {
  pa_context* context = server_->readyContext();
  if (context == nullptr) return;
  struct Listing {
    std::string process = std::to_string(::getpid());
    std::vector<std::uint32_t> inputs;
    bool done = false;
  } listing;
  pa_operation* operation = pa_context_get_sink_input_info_list(
      context,
      [](pa_context*, const pa_sink_input_info* info, int last, void* data) {
        auto* into = static_cast<Listing*>(data);
        if (last != 0) {
          into->done = true;
          return;
        }
        const char* process = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        if (info->mute == 0 && process != nullptr && into->process == process) {
          into->inputs.push_back(info->index);
        }
      },
      &listing);
  if (operation == nullptr) return;
  const bool listed = server_->waitUntil([&] { return listing.done; });
  if (!listed) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  if (!listed) return;
  // Waited for, so that the record stream connects after the last one.
  std::vector<pa_operation*> mutes;
  for (const std::uint32_t input : listing.inputs) {
    if (pa_operation* mute = pa_context_set_sink_input_mute(context, input, 1, nullptr, nullptr)) {
      mutes.push_back(mute);
      mutedInputs_.push_back(input);
    }
  }
  server_->waitUntil([&] {
    return std::all_of(mutes.begin(), mutes.end(), [](pa_operation* mute) {
      return pa_operation_get_state(mute) != PA_OPERATION_RUNNING;
    });
  });
  for (pa_operation* mute : mutes) pa_operation_unref(mute);
}

void PulseCaptureStream::unmuteOwnPlayback() {
  pa_context* context = mutedInputs_.empty() ? nullptr : server_->readyContext();
  for (const std::uint32_t input : mutedInputs_) {
    // A stream that ended meanwhile is simply gone; nothing waits for this.
    if (context == nullptr) break;
    if (pa_operation* unmute =
            pa_context_set_sink_input_mute(context, input, 0, nullptr, nullptr)) {
      pa_operation_unref(unmute);
    }
  }
  mutedInputs_.clear();
}

void PulseCaptureStream::stop() {
  PulseLock lock(server_->loop());
  disconnectAll();
}

void PulseCaptureStream::onRead(pa_stream* stream, std::size_t, void* data) {
  auto& record = *static_cast<Record*>(data);
  PulseCaptureStream& owner = *record.owner;
  const double now = hostTimeSeconds();
  const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(stream);
  const double bytesPerSecond = static_cast<double>(pa_bytes_per_second(sampleFormat));
  const std::size_t frameBytes = pa_frame_size(sampleFormat);
  // The age of the oldest frame not yet read: the stream's latency, or at
  // least the frames already waiting when the server gives no timing yet.
  double age = static_cast<double>(pa_stream_readable_size(stream)) / bytesPerSecond;
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) == 0) {
    age = static_cast<double>(latency) / PA_USEC_PER_SEC * (negative ? -1 : 1);
  }
  double consumed = 0;
  while (pa_stream_readable_size(stream) > 0) {
    const void* bytes = nullptr;
    std::size_t length = 0;
    if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) break;
    if (bytes != nullptr && owner.handlers_.onBuffer) {
      AudioBuffer buffer;
      buffer.format = {static_cast<int>(sampleFormat->rate), sampleFormat->channels,
                       AudioSampleType::float32, true};
      buffer.frameCount = static_cast<std::int64_t>(length / frameBytes);
      const auto* begin = static_cast<const std::uint8_t*>(bytes);
      buffer.planes.emplace_back(begin, begin + buffer.frameCount * frameBytes);
      const double measured = now - age + consumed;
      if (!record.nextTime || std::abs(measured - *record.nextTime) > jitter) {
        record.nextTime = measured;
      }
      buffer.presentationTime = *record.nextTime;
      *record.nextTime += static_cast<double>(buffer.frameCount) / sampleFormat->rate;
      owner.handlers_.onBuffer(record.output, std::move(buffer));
    }
    consumed += static_cast<double>(length) / bytesPerSecond;
    pa_stream_drop(stream);
  }
}

void PulseCaptureStream::onState(pa_stream* stream, void* data) {
  auto& record = *static_cast<Record*>(data);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (!record.running || record.ended || PA_STREAM_IS_GOOD(state)) return;
  record.ended = true;
  PulseCaptureStream& owner = *record.owner;
  if (owner.handlers_.onStop) {
    owner.handlers_.onStop(
        record.output, std::make_exception_ptr(streamError(
                           pa_context_errno(pa_stream_get_context(stream)), record.output, true)));
  }
}

}  // namespace brimlet::platform
