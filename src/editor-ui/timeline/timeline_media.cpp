#include "editor-ui/timeline/timeline_media.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "base/async_task.h"
#include "base/cpu_count.h"
#include "media/audio_file_reader.h"
#include "media/frame_converter.h"
#include "media/video_decoder.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"

namespace brimlet {

namespace {

constexpr double kSampleRate = 48000;
constexpr int kChannels = 2;
// Frame threads for a stream of whole pictures: every still is a seek, which
// throws away the pictures the frame threads have started, so a few answer
// sooner than one per core.
constexpr int kStillFrameThreads = 4;

std::vector<AudioTrack> audioTracks(const RecordingBundle& bundle) {
  try {
    const auto meta = readRecordingJson<RecordingMeta>(bundle.metaFile(),
                                                       platform::RecordingFileLimits::metaJson);
    return meta.audio.value_or(std::vector<AudioTrack>{});
  } catch (const std::exception&) {
    return {};
  }
}

QSize fitted(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const double scale = std::min({1.0, double(TimelineMedia::thumbnailWidth) / width,
                                 double(TimelineMedia::thumbnailHeight) / height});
  return {std::max(1, int(std::lround(width * scale))),
          std::max(1, int(std::lround(height * scale)))};
}

}  // namespace

TimelineMedia::TimelineMedia(QObject* parent) : QObject(parent) {}

TimelineMedia::~TimelineMedia() { stop_.request_stop(); }

std::vector<double> TimelineMedia::thumbnailTimes(double duration) {
  std::vector<double> times;
  for (int i = 0; i < thumbnailCount; ++i) times.push_back((i + 0.5) / thumbnailCount * duration);
  return times;
}

TimelineMedia::Thumbnails TimelineMedia::makeThumbnails(const std::filesystem::path& folder,
                                                        double duration, std::stop_token stop) {
  Thumbnails stills(thumbnailCount);
  std::unique_ptr<media::VideoDecoder> decoder;
  try {
    decoder = media::VideoDecoder::open(RecordingBundle{folder}.screenVideoFile());
    if (!decoder) return stills;
    decoder->startThreaded(kStillFrameThreads);
  } catch (const std::exception&) {
    return stills;
  }
  media::FrameConverter converter;
  const QSize size = fitted(decoder->width(), decoder->height());
  const std::vector<double> times = thumbnailTimes(duration);
  for (std::size_t i = 0; i < times.size() && !stop.stop_requested(); ++i) {
    const double t = times[i];
    try {
      // From the keyframe before the time, the first picture within the tolerance; a file whose
      // pictures stop short of it gives its last one.
      decoder->seek(t);
      std::optional<media::DecodedFrame> picture;
      while (auto next = decoder->next()) {
        picture = std::move(next);
        if (picture->time >= t - thumbnailTolerance) break;
      }
      if (picture) {
        stills[i] = converter.toImage(*picture->frame)
                        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
    } catch (const std::exception&) {
      // This still stays empty; the next one seeks afresh.
    }
  }
  return stills;
}

std::vector<float> TimelineMedia::computePeaks(
    const std::vector<std::pair<std::filesystem::path, double>>& files, int count, double duration,
    std::stop_token stop) {
  std::vector<float> values(static_cast<std::size_t>(std::max(0, count)), 0.0F);
  if (values.empty() || !(duration > 0)) return values;
  const double slicesPerSecond = count / duration;
  std::vector<float> buffer;
  for (const auto& [file, offset] : files) {
    std::unique_ptr<media::AudioFileReader> reader;
    try {
      reader = media::AudioFileReader::open(file);
    } catch (const std::exception&) {
      continue;
    }
    if (!reader) continue;
    std::int64_t position = 0;
    while (!stop.stop_requested()) {
      buffer.clear();
      std::int64_t read = 0;
      try {
        read = reader->read(peakBlockFrames, buffer);
      } catch (const std::exception&) {
        break;
      }
      if (read <= 0) break;
      for (std::int64_t j = 0; j < read; ++j) {
        const double t = double(position + j) / kSampleRate + offset;
        if (t < 0 || t >= duration) continue;
        const auto index =
            std::min<std::size_t>(values.size() - 1, std::size_t(t * slicesPerSecond));
        float& value = values[index];
        for (int c = 0; c < kChannels; ++c) {
          value = std::max(value, std::abs(buffer[std::size_t(j * kChannels + c)]));
        }
      }
      position += read;
    }
  }
  const float loudest = *std::max_element(values.begin(), values.end());
  if (loudest > 0) {
    for (float& value : values) value = std::sqrt(value / loudest);
  }
  return values;
}

void TimelineMedia::load(const std::filesystem::path& folder, double duration) {
  stop_.request_stop();
  stop_ = std::stop_source();
  const std::uint64_t generation = ++generation_;
  if (!(duration > 0)) {
    setLoading(false);
    return;
  }
  setLoading(true);
  const std::stop_token stop = stop_.get_token();
  madeStills_.reset();
  peaksDone_ = false;
  // The stills and the peaks are made side by side, at low priority, so
  // that they never crowd out the preview's frames.
  loadStills(folder, duration, generation, stop);
  loadPeaks(folder, duration, generation, stop);
}

Task<void> TimelineMedia::loadStills(std::filesystem::path folder, double duration,
                                     std::uint64_t generation, std::stop_token stop) {
  auto making = inBackground(this, WorkPoolName::timeline, [folder, duration, stop] {
    return makeThumbnails(folder, duration, stop);
  });
  Thumbnails made = co_await making;
  if (generation_ != generation) co_return;
  madeStills_ = std::move(made);
  finishLoadIfDone();
}

Task<void> TimelineMedia::loadPeaks(std::filesystem::path folder, double duration,
                                    std::uint64_t generation, std::stop_token stop) {
  const RecordingBundle bundle{folder};
  auto reading =
      inBackground(this, WorkPoolName::timeline, [bundle] { return audioTracks(bundle); });
  const std::vector<AudioTrack> tracks = co_await reading;
  // One track after another, each published as soon as its peaks are ready.
  for (const AudioTrack& track : tracks) {
    if (stop.stop_requested() || generation_ != generation) co_return;
    auto computing =
        inBackground(this, WorkPoolName::timeline,
                     [file = bundle.audioFile(track.kind), offset = track.offset, duration, stop] {
                       return computePeaks({{file, offset}}, peakCount, duration, stop);
                     });
    std::vector<float> peaks = co_await computing;
    if (generation_ != generation) co_return;
    setPeaks(track.kind, std::move(peaks));
  }
  if (generation_ != generation) co_return;
  peaksDone_ = true;
  finishLoadIfDone();
}

void TimelineMedia::finishLoadIfDone() {
  if (!madeStills_ || !peaksDone_) return;
  setThumbnails(std::move(*madeStills_));
  madeStills_.reset();
  setLoading(false);
  emit loadFinished();
}

void TimelineMedia::setThumbnails(Thumbnails thumbnails) {
  const bool same = thumbnails.size() == thumbnails_.size() &&
                    std::equal(thumbnails.begin(), thumbnails.end(), thumbnails_.begin());
  if (same) return;
  thumbnails_ = std::move(thumbnails);
  emit thumbnailsChanged();
}

void TimelineMedia::setPeaks(AudioTrack::Kind kind, std::vector<float> peaks) {
  peaks_[kind] = std::move(peaks);
  emit peaksChanged();
}

void TimelineMedia::setLoading(bool loading) { loading_ = loading; }

}  // namespace brimlet
