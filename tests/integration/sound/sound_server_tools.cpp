#include "sound_server_tools.h"

#include <pulse/pulseaudio.h>

#include <QProcess>
#include <QStringList>
#include <cmath>
#include <numbers>

#include "platform/host_clock.h"

namespace brimlet::testing {

std::optional<std::string> pactl(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.start("pactl", list);
  if (!process.waitForFinished(10000) || process.exitCode() != 0) return std::nullopt;
  return process.readAllStandardOutput().trimmed().toStdString();
}

std::optional<std::string> loadSineSource(const std::string& name) {
  return pactl({"load-module", "module-sine-source", "source_name=" + name});
}

std::optional<std::string> loadListeningSource(const std::string& name) {
  const std::optional<std::string> sink = pactl({"get-default-sink"});
  if (!sink) return std::nullopt;
  return pactl({"load-module", "module-remap-source", "master=" + *sink + ".monitor",
                "source_name=" + name});
}

void unloadModule(const std::string& index) { pactl({"unload-module", index}); }

namespace {

// Runs the loop until `done` holds or the context or stream failed; false then.
template <class Done>
bool iterateUntil(pa_mainloop* loop, pa_context* context, pa_stream* stream, Done done) {
  while (!done()) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return false;
    if (stream != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) return false;
    if (pa_mainloop_iterate(loop, 1, nullptr) < 0) return false;
  }
  return true;
}

void playTone(double seconds, double amplitude, std::optional<double>& heardAt) {
  constexpr int rate = 48000;
  constexpr int chunk = 480;
  constexpr std::size_t chunkBytes = chunk * 2 * sizeof(float);
  pa_mainloop* loop = pa_mainloop_new();
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Brimlet tests");
  // The tone stands for another program's sound: the program mutes the
  // streams of its own process while it records the system's sound.
  pa_proplist_sets(properties, PA_PROP_APPLICATION_PROCESS_ID, "1");
  pa_context* context =
      pa_context_new_with_proplist(pa_mainloop_get_api(loop), "Brimlet tests", properties);
  pa_proplist_free(properties);
  pa_stream* stream = nullptr;
  auto play = [&] {
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return;
    if (!iterateUntil(loop, context, nullptr,
                      [&] { return pa_context_get_state(context) == PA_CONTEXT_READY; })) {
      return;
    }
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 2};
    stream = pa_stream_new(context, "tone", &spec, nullptr);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = chunkBytes * 4;  // 20 ms: the tone is heard as it is written
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
      return;
    }
    if (!iterateUntil(loop, context, stream,
                      [&] { return pa_stream_get_state(stream) == PA_STREAM_READY; })) {
      return;
    }
    std::vector<float> samples(2 * chunk);
    const auto total = static_cast<std::int64_t>(seconds * rate);
    for (std::int64_t first = 0; first < total; first += chunk) {
      if (!iterateUntil(loop, context, stream,
                        [&] { return pa_stream_writable_size(stream) >= chunkBytes; })) {
        return;
      }
      for (int i = 0; i < chunk; ++i) {
        const double phase = 2 * std::numbers::pi * 1000.0 * static_cast<double>(first + i) / rate;
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(amplitude * std::sin(phase));
      }
      if (pa_stream_write(stream, samples.data(), chunkBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        return;
      }
      if (first == 0) {
        // The last frame written is heard after the latency; the first one
        // a chunk earlier.
        pa_usec_t latency = 0;
        int negative = 0;
        iterateUntil(loop, context, stream,
                     [&] { return pa_stream_get_latency(stream, &latency, &negative) == 0; });
        const double now = platform::hostTimeSeconds();
        heardAt = now + static_cast<double>(latency) / 1e6 - static_cast<double>(chunk) / rate;
      }
    }
    bool drained = false;
    if (pa_operation* drain = pa_stream_drain(
            stream, [](pa_stream*, int, void* done) { *static_cast<bool*>(done) = true; },
            &drained)) {
      iterateUntil(loop, context, stream, [&] { return drained; });
      pa_operation_unref(drain);
    }
  };
  play();
  if (stream != nullptr) {
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
}

}  // namespace

TonePlayer::TonePlayer(double seconds, double amplitude) {
  thread_ = std::thread([this, seconds, amplitude] { playTone(seconds, amplitude, heardAt_); });
}

TonePlayer::~TonePlayer() {
  if (thread_.joinable()) thread_.join();
}

std::optional<double> TonePlayer::wait() {
  if (thread_.joinable()) thread_.join();
  return heardAt_;
}

}  // namespace brimlet::testing
