#pragma once

#include <QImage>
#include <QObject>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "base/async_task.h"
#include "model/recording_meta.h"

namespace brimlet {

// The timeline's stills of the screen video and the peaks of each recorded sound track, made off
// the main thread from the recording folder's files and published here, on the main thread, as
// they become ready: each track's peaks as soon as they are computed, the stills last. A load
// supersedes the one before it, whose results are dropped. Main thread only.
class TimelineMedia : public QObject {
  Q_OBJECT

 public:
  using Thumbnails = std::vector<std::optional<QImage>>;
  using Peaks = std::map<AudioTrack::Kind, std::vector<float>>;

  static constexpr int thumbnailCount = 20;
  static constexpr int thumbnailWidth = 160;
  static constexpr int thumbnailHeight = 90;
  static constexpr double thumbnailTolerance = 0.5;
  static constexpr int peakCount = 600;
  static constexpr std::int64_t peakBlockFrames = 32768;

  explicit TimelineMedia(QObject* parent = nullptr);
  // Stops the running load's work; its results are never stored.
  ~TimelineMedia() override;

  const Thumbnails& thumbnails() const { return thumbnails_; }
  const Peaks& peaks() const { return peaks_; }
  // True while a load has results to come.
  bool isLoading() const { return loading_; }

  // Starts making the stills and peaks of the folder for a take of `duration` seconds; returns
  // at once. Nothing happens (and nothing is read) when the duration is not positive.
  void load(const std::filesystem::path& folder, double duration);

  // The still times: the middle of each twentieth of the take.
  static std::vector<double> thumbnailTimes(double duration);
  // Twenty stills of the folder's screen video, at most 160 × 90, each within 0.5 s of its
  // time; an entry is empty where none could be made (all of them without a readable video).
  // Blocks; any thread. Stops early, with what it has, once `stop` is requested.
  static Thumbnails makeThumbnails(const std::filesystem::path& folder, double duration,
                                   std::stop_token stop = {});
  // `count` values, each the loudest absolute sample of every channel of every file in its
  // 1/count of the duration (a file's samples shifted by its offset), then √(v / loudest); all 0
  // for silence or files that cannot be read. Blocks; any thread.
  static std::vector<float> computePeaks(
      const std::vector<std::pair<std::filesystem::path, double>>& files, int count,
      double duration, std::stop_token stop = {});

 signals:
  void thumbnailsChanged();
  void peaksChanged();
  // The running load stored its last result.
  void loadFinished();

 private:
  void setThumbnails(Thumbnails thumbnails);
  void setPeaks(AudioTrack::Kind kind, std::vector<float> peaks);
  void setLoading(bool loading);
  // The halves of a load, on the timeline's pool (base/work_pools.h).
  Task<void> loadStills(std::filesystem::path folder, double duration, std::uint64_t generation,
                        std::stop_token stop);
  Task<void> loadPeaks(std::filesystem::path folder, double duration, std::uint64_t generation,
                       std::stop_token stop);
  // The later of the two halves publishes the stills and ends the load.
  void finishLoadIfDone();

  Thumbnails thumbnails_;
  Peaks peaks_;
  bool loading_ = false;
  // Results of an older load carry an older generation and are dropped.
  std::uint64_t generation_ = 0;
  std::stop_source stop_;
  std::optional<Thumbnails> madeStills_;
  bool peaksDone_ = false;
};

}  // namespace brimlet
