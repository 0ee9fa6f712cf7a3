#include "capture/audio_file_writer.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace brimlet {

Q_LOGGING_CATEGORY(audioLog, "brimlet.audio")

namespace {

using platform::AudioFormat;
using platform::AudioSampleType;

// Gaps and overlaps up to this many seconds are left in place.
constexpr double tolerance = 0.05;

template <class T>
bool samplesAllZero(const std::uint8_t* plane, std::size_t count) {
  const T* samples = reinterpret_cast<const T*>(plane);
  for (std::size_t i = 0; i < count; ++i) {
    if (samples[i] != 0) return false;
  }
  return true;
}

// Exactly zero in every sample: a negative zero counts, a NaN does not.
bool isAllZero(const AudioFormat& format, const std::uint8_t* const* planes, std::int64_t frames) {
  const auto count = static_cast<std::size_t>(frames) * (format.interleaved ? format.channels : 1);
  for (int p = 0; p < format.planeCount(); ++p) {
    const bool zero = format.sampleType == AudioSampleType::float32
                          ? samplesAllZero<float>(planes[p], count)
                      : format.sampleType == AudioSampleType::int16
                          ? samplesAllZero<std::int16_t>(planes[p], count)
                          : samplesAllZero<std::int32_t>(planes[p], count);
    if (!zero) return false;
  }
  return true;
}

}  // namespace

JsonValue AudioFileWriter::Diagnostics::Span::toJson() const {
  JsonValue out = JsonValue::object();
  out["at"] = at;
  out["length"] = length;
  return out;
}

AudioFileWriter::Diagnostics::Span AudioFileWriter::Diagnostics::Span::fromJson(
    const Decoder& decoder) {
  decoder.expectObject();
  return Span{decoder.required<double>("at"), decoder.required<double>("length")};
}

JsonValue AudioFileWriter::Diagnostics::toJson() const {
  JsonValue out = JsonValue::object();
  out["buffers"] = buffers;
  out["frames"] = frames;
  out["zeroBuffers"] = zeroBuffers;
  out["zeroRuns"] = toJsonValue(zeroRuns);
  out["filledGaps"] = toJsonValue(filledGaps);
  out["formatChanges"] = formatChanges;
  out["discarded"] = discarded;
  putOptional(out, "format", format);
  return out;
}

AudioFileWriter::Diagnostics AudioFileWriter::Diagnostics::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  Diagnostics out;
  out.buffers = decoder.required<std::int64_t>("buffers");
  out.frames = decoder.required<std::int64_t>("frames");
  out.zeroBuffers = decoder.required<std::int64_t>("zeroBuffers");
  out.zeroRuns = decoder.required<std::vector<Span>>("zeroRuns");
  out.filledGaps = decoder.required<std::vector<Span>>("filledGaps");
  out.formatChanges = decoder.required<std::int64_t>("formatChanges");
  out.discarded = decoder.required<double>("discarded");
  out.format = decoder.optional<std::string>("format");
  return out;
}

AudioFileWriter::AudioFileWriter(std::filesystem::path path, double discardLeading, double fadeIn,
                                 AudioFileOpener opener)
    : path_(std::move(path)),
      discardLeading_(discardLeading),
      fadeIn_(fadeIn),
      opener_(std::move(opener)) {}

AudioFileWriter::~AudioFileWriter() = default;

void AudioFileWriter::fail() {
  if (!error_) error_ = std::current_exception();
}

void AudioFileWriter::append(const platform::AudioBuffer& buffer, std::optional<double> time) {
  if (error_ || finished_ || !buffer.isValid()) return;
  const double t = time.value_or(buffer.presentationTime);
  const std::int64_t n = buffer.frameCount;
  const double r = buffer.format.sampleRate;
  diagnostics_.buffers += 1;
  diagnostics_.frames += n;

  std::int64_t drop = 0;
  if (!file_) {
    if (!firstHostTime_) firstHostTime_ = t;
    const double t0 = *firstHostTime_;
    drop = std::max<std::int64_t>(0, std::llround(r * (discardLeading_ + t0 - t)));
    if (drop >= n) return;
    diagnostics_.discarded = static_cast<double>(drop) / r + t - t0;
    try {
      openFile(buffer.format);
    } catch (...) {
      fail();
      return;
    }
    format_ = buffer.format;
    startHostTime_ = t + static_cast<double>(drop) / r;
    diagnostics_.format = buffer.format.description();
  }

  std::vector<const std::uint8_t*> planes;
  std::int64_t frames = n;
  if (buffer.format != *format_) {
    // Another format is converted rather than dropped: dropping would lose
    // the rest of the take's sound while the take still reports success.
    diagnostics_.formatChanges += 1;
    try {
      frames = convertToFileFormat(buffer, planes);
    } catch (...) {
      fail();
      return;
    }
    if (frames == 0) return;
  } else {
    for (const auto& plane : buffer.planes) planes.push_back(plane.data());
  }

  const double rate = format_->sampleRate;
  const double position = t + static_cast<double>(drop) / rate - *startHostTime_;
  const double gap = rate * position - static_cast<double>(framesWritten_);
  const std::string name = path_.filename().string();
  if (gap > tolerance * rate) {
    const Diagnostics::Span span{static_cast<double>(framesWritten_) / rate, gap / rate};
    qCInfo(audioLog, "%s: filled a %f s gap at %f s", name.c_str(), span.length, span.at);
    if (diagnostics_.filledGaps.size() < Diagnostics::maximumSpans) {
      diagnostics_.filledGaps.push_back(span);
    }
    closeZeroRun();
    try {
      fillGap(std::llround(gap));
    } catch (...) {
      fail();
      return;
    }
  } else if (-gap > tolerance * rate) {
    // The mirror of a gap: sound that arrives ahead of the file would move
    // everything after it away from the clock, without bound.
    const std::int64_t overlap = std::llround(-gap);
    qCInfo(audioLog, "%s: trimmed a %f s overlap at %f s", name.c_str(),
           static_cast<double>(overlap) / rate, static_cast<double>(framesWritten_) / rate);
    drop += overlap;
    if (drop >= frames) return;
  }

  try {
    writeBuffer(planes.data(), frames, drop);
  } catch (...) {
    fail();
  }
}

std::int64_t AudioFileWriter::convertToFileFormat(const platform::AudioBuffer& buffer,
                                                  std::vector<const std::uint8_t*>& planes) {
  if (!fromOther_ || fromOther_->from() != buffer.format) {
    fromOther_ = std::make_unique<media::AudioFormatConverter>(buffer.format, *format_);
  }
  std::vector<const std::uint8_t*> in;
  for (const auto& plane : buffer.planes) in.push_back(plane.data());
  const std::int64_t frames = fromOther_->convert(in.data(), buffer.frameCount);
  for (const auto& plane : fromOther_->output()) planes.push_back(plane.data());
  return frames;
}

void AudioFileWriter::openFile(const AudioFormat& format) {
  AudioFormat fileFormat{format.sampleRate, format.channels, AudioSampleType::int16, true};
  toFile_ = std::make_unique<media::AudioFormatConverter>(format, fileFormat);
  file_ = opener_(path_, format.sampleRate, format.channels);
}

void AudioFileWriter::closeZeroRun() {
  if (!zeroRunStart_ || !format_) return;
  const std::int64_t start = *zeroRunStart_;
  zeroRunStart_.reset();
  if (diagnostics_.zeroRuns.size() < Diagnostics::maximumSpans) {
    const double rate = format_->sampleRate;
    diagnostics_.zeroRuns.push_back(Diagnostics::Span{
        static_cast<double>(start) / rate, static_cast<double>(framesWritten_ - start) / rate});
  }
}

void AudioFileWriter::fillGap(std::int64_t frames) {
  const auto second = static_cast<std::int64_t>(format_->sampleRate);
  const std::int64_t chunk = std::min(frames, second);
  if (chunk <= 0) return;
  silence_.assign(static_cast<std::size_t>(chunk * format_->channels), 0);
  while (frames > 0) {
    const std::int64_t length = std::min(chunk, frames);
    file_->write(silence_.data(), length);
    framesWritten_ += length;
    frames -= length;
  }
}

void AudioFileWriter::writeBuffer(const std::uint8_t* const* planes, std::int64_t frames,
                                  std::int64_t drop) {
  const AudioFormat& format = *format_;
  if (isAllZero(format, planes, frames)) {
    diagnostics_.zeroBuffers += 1;
    if (!zeroRunStart_) zeroRunStart_ = framesWritten_;
  } else {
    closeZeroRun();
  }
  const std::int64_t kept = frames - drop;
  std::vector<const std::uint8_t*> from(planes, planes + format.planeCount());
  for (auto& plane : from) plane += drop * format.bytesPerFrame();
  const std::int64_t converted = toFile_->convert(from.data(), kept);
  auto* samples = reinterpret_cast<std::int16_t*>(toFile_->output()[0].data());

  const auto fadeFrames = static_cast<std::int64_t>(fadeIn_ * format.sampleRate);
  if (framesWritten_ < fadeFrames && format.sampleType != AudioSampleType::int32) {
    for (std::int64_t i = 0; i < converted && framesWritten_ + i < fadeFrames; ++i) {
      const float gain = static_cast<float>(framesWritten_ + i) / static_cast<float>(fadeFrames);
      for (int c = 0; c < format.channels; ++c) {
        std::int16_t& sample = samples[i * format.channels + c];
        sample = static_cast<std::int16_t>(static_cast<float>(sample) * gain);
      }
    }
  }
  file_->write(samples, converted);
  framesWritten_ += kept;
}

void AudioFileWriter::finish() {
  if (finished_) return;
  finished_ = true;
  closeZeroRun();
  if (!file_) return;
  try {
    file_->close();
  } catch (...) {
    fail();
  }
  file_.reset();
}

}  // namespace brimlet
