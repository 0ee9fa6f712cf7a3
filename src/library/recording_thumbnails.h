#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/async_task.h"

namespace brimlet {

// Where the still of a movie of `duration` seconds is taken: half way, but
// no later than 1 s.
double thumbnailTime(double duration);

// The still of a recording's screen movie: the picture on screen at
// thumbnailTime() of its duration, turned upright as the track's display
// matrix asks, and scaled down (never up) to fit within `maxPixels` with its
// aspect ratio kept. No value for a movie that is
// missing, unreadable, has no picture, or whose duration is not positive.
// Blocks on the disk and the decoder; any thread.
std::optional<QImage> makeThumbnailImage(const std::filesystem::path& movie, QSize maxPixels);

// The small pictures the library shows for its recordings, made off the
// main thread and kept for the life of the process. A picture is cached by
// the folder's standardised path and the asked width; failures are not
// kept, so the next request tries again. Two overlapping requests for one
// key may both make a picture; the later one stays in the cache.
class RecordingThumbnails {
 public:
  // Makes one picture (as makeThumbnailImage); called on a worker thread.
  using Generator =
      std::function<std::optional<QImage>(const std::filesystem::path& movie, QSize maxPixels)>;

  explicit RecordingThumbnails(Generator generator = makeThumbnailImage);
  // Pictures still being made are kept by their work, which ends by itself.
  ~RecordingThumbnails();
  RecordingThumbnails(const RecordingThumbnails&) = delete;
  RecordingThumbnails& operator=(const RecordingThumbnails&) = delete;

  // The process-wide instance, made on first use.
  static RecordingThumbnails& shared();

  // "<standardised folder path>|<width, truncated>": the height is not part
  // of it.
  static std::string cacheKey(const std::filesystem::path& folder, double width);

  // The picture of the recording in `folder` ("recording.mov" inside it) for
  // `width` × `height` points (finite and positive), at up to twice that in
  // pixels, or no value. Main thread: a cached picture comes at once (the
  // task is done when this returns), else from the thumbnails' pool
  // (base/work_pools.h); abandoned when `context` goes first.
  Task<std::optional<QImage>> thumbnail(const QObject* context, std::filesystem::path folder,
                                        double width, double height);

  // The cached picture of a key, if any.
  std::optional<QImage> cached(const std::string& key) const;
  std::size_t cacheSize() const;

 private:
  struct Cache {
    std::mutex mutex;  // guards pictures
    std::unordered_map<std::string, QImage> pictures;
  };

  const Generator generator_;
  // Shared with the work that fills it, which may outlive this object.
  std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

}  // namespace brimlet
