#include "editor-ui/timeline/timeline_media.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "base/lasting_pool.h"
#include "media/audio_file_reader.h"
#include "media/frame_converter.h"
#include "media/video_decoder.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "platform/cpu_count.h"

namespace brimlet {

namespace {

constexpr double kSampleRate = 48000;
constexpr int kChannels = 2;
// Frame threads for a stream of whole pictures: every still is a seek, which
// throws away the pictures the frame threads have started, so a few answer
// sooner than one per core.
constexpr int kStillFrameThreads = 4;

// Runs `work` on the media pool, whose threads run at low priority, so that the stills and
// peaks never crowd out the preview's frames.
template <class Work>
void runInBackground(Work work) {
  TimelineMedia::workPool().start(std::move(work));
}

// Hands `call` to the main thread's event loop; what it touches there it checks first.
template <class Call>
void onMainThread(Call call) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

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

QThreadPool& TimelineMedia::workPool() {
  // A load's stills and its peaks are made side by side.
  static QThreadPool& pool =
      makeLastingPool(std::max(2, platform::usableCpuCount()), QThread::LowPriority);
  return pool;
}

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
  QPointer<TimelineMedia> self(this);
  auto thumbnails = std::make_shared<std::optional<Thumbnails>>();
  auto tracksDone = std::make_shared<bool>(false);
  // Runs on the main thread; the later of the two halves finishes the load.
  const auto finishIfDone = [self, generation, thumbnails, tracksDone] {
    if (!self || self->generation_ != generation || !*thumbnails || !*tracksDone) return;
    self->setThumbnails(std::move(**thumbnails));
    self->setLoading(false);
    emit self->loadFinished();
  };
  runInBackground([folder, duration, stop, thumbnails, finishIfDone] {
    Thumbnails made = makeThumbnails(folder, duration, stop);
    onMainThread([thumbnails, finishIfDone, made = std::move(made)]() mutable {
      *thumbnails = std::move(made);
      finishIfDone();
    });
  });
  // One track after another, each published as soon as its peaks are ready.
  runInBackground([self, folder, duration, stop, generation, tracksDone, finishIfDone] {
    const RecordingBundle bundle{folder};
    for (const AudioTrack& track : audioTracks(bundle)) {
      if (stop.stop_requested()) break;
      std::vector<float> peaks =
          computePeaks({{bundle.audioFile(track.kind), track.offset}}, peakCount, duration, stop);
      onMainThread([self, generation, kind = track.kind, peaks = std::move(peaks)]() mutable {
        if (self && self->generation_ == generation) self->setPeaks(kind, std::move(peaks));
      });
    }
    onMainThread([tracksDone, finishIfDone] {
      *tracksDone = true;
      finishIfDone();
    });
  });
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
