#include "library/recording_thumbnails.h"

#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "media/video_decoder.h"
#include "model/recent_recording.h"

namespace brimlet {

double thumbnailTime(double duration) { return std::min(duration / 2, 1.0); }

std::optional<QImage> makeThumbnailImage(const std::filesystem::path& movie, QSize maxPixels) {
  try {
    std::error_code error;
    if (!std::filesystem::is_regular_file(movie, error)) return std::nullopt;
    const std::unique_ptr<media::VideoDecoder> decoder = media::VideoDecoder::open(movie);
    if (decoder == nullptr) return std::nullopt;
    const double duration = decoder->end();
    if (!(duration > 0)) return std::nullopt;
    const double time = thumbnailTime(duration);
    // One picture near a keyframe: more decoding threads only delay it, and
    // several stills are made at once.
    decoder->start(1);
    // From the keyframe at or before the time, the last picture at or before
    // it; the first one decoded when that lies later.
    decoder->seek(time);
    std::optional<media::DecodedFrame> chosen;
    while (std::optional<media::DecodedFrame> frame = decoder->next()) {
      if (frame->time > time && chosen) break;
      chosen = std::move(frame);
      if (chosen->time > time) break;
    }
    if (!chosen) return std::nullopt;
    QImage picture = decoder->toImage(*chosen->frame);
    // Upright, as the track asks to be shown.
    if (!decoder->displayTransform().isIdentity()) {
      picture = picture.transformed(decoder->displayTransform());
    }
    if (picture.width() > maxPixels.width() || picture.height() > maxPixels.height()) {
      picture = picture.scaled(maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
      picture = picture.copy();  // off the decoder's pool
    }
    return picture;
  } catch (const std::exception&) {
    // An unreadable movie has no picture; the library keeps its placeholder.
    return std::nullopt;
  }
}

RecordingThumbnails::RecordingThumbnails(Generator generator) : generator_(std::move(generator)) {}

RecordingThumbnails::~RecordingThumbnails() = default;

RecordingThumbnails& RecordingThumbnails::shared() {
  static RecordingThumbnails* const instance = new RecordingThumbnails();
  return *instance;
}

std::string RecordingThumbnails::cacheKey(const std::filesystem::path& folder, double width) {
  char digits[32];
  const auto whole = static_cast<long long>(std::trunc(width));
  const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  return standardizedPath(folder).string() + "|" + std::string(digits, end);
}

Task<std::optional<QImage>> RecordingThumbnails::thumbnail(const QObject* context,
                                                           std::filesystem::path folder,
                                                           double width, double height) {
  std::string key = cacheKey(folder, width);
  if (std::optional<QImage> image = cached(key)) co_return image;
  const QSize maxPixels(static_cast<int>(std::lround(width * 2)),
                        static_cast<int>(std::lround(height * 2)));
  auto making =
      inBackground(context, WorkPoolName::thumbnails,
                   [cache = cache_, generator = generator_, movie = folder / "recording.mov",
                    maxPixels, key = std::move(key)]() -> std::optional<QImage> {
                     std::optional<QImage> image = generator(movie, maxPixels);
                     if (image) {
                       const std::lock_guard lock(cache->mutex);
                       cache->pictures.insert_or_assign(key, *image);
                     }
                     return image;
                   });
  std::optional<QImage> made = co_await making;
  co_return made;
}

std::optional<QImage> RecordingThumbnails::cached(const std::string& key) const {
  const std::lock_guard lock(cache_->mutex);
  const auto found = cache_->pictures.find(key);
  if (found == cache_->pictures.end()) return std::nullopt;
  return found->second;
}

std::size_t RecordingThumbnails::cacheSize() const {
  const std::lock_guard lock(cache_->mutex);
  return cache_->pictures.size();
}

}  // namespace brimlet
