#include "sound_server_tools.h"

#include <pulse/simple.h>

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

TonePlayer::TonePlayer(double seconds, double amplitude) {
  thread_ = std::thread([this, seconds, amplitude] {
    constexpr int rate = 48000;
    constexpr int chunk = 480;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 2};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = chunk * 2 * 8;  // 20 ms: the tone is heard as it is written
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Brimlet tests", PA_STREAM_PLAYBACK, nullptr, "tone",
                                      &spec, nullptr, &attributes, &error);
    if (stream == nullptr) return;
    std::vector<float> samples(2 * chunk);
    const auto total = static_cast<std::int64_t>(seconds * rate);
    for (std::int64_t first = 0; first < total; first += chunk) {
      for (int i = 0; i < chunk; ++i) {
        const double phase = 2 * std::numbers::pi * 1000.0 * static_cast<double>(first + i) / rate;
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(amplitude * std::sin(phase));
      }
      if (pa_simple_write(stream, samples.data(), samples.size() * sizeof(float), &error) < 0) {
        break;
      }
      if (first == 0) {
        // The last frame written is heard after the latency; the first one
        // a chunk earlier.
        const double now = platform::hostTimeSeconds();
        const pa_usec_t latency = pa_simple_get_latency(stream, &error);
        heardAt_ = now + static_cast<double>(latency) / 1e6 - static_cast<double>(chunk) / rate;
      }
    }
    pa_simple_drain(stream, &error);
    pa_simple_free(stream);
  });
}

TonePlayer::~TonePlayer() {
  if (thread_.joinable()) thread_.join();
}

std::optional<double> TonePlayer::wait() {
  if (thread_.joinable()) thread_.join();
  return heardAt_;
}

}  // namespace brimlet::testing
