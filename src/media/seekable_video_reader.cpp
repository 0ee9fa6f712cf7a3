#include "media/seekable_video_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "media/media_error.h"

namespace brimlet::media {

namespace {

// Decoding on costs less than seeking back to a keyframe for a target this
// close ahead of the cache, whatever the keyframe interval.
constexpr double kDecodeOnReach = 0.1;
// Without an index entry for the target, decoding on up to this far is taken
// to cost less than a seek.
constexpr double kUnindexedReach = 1.0;
std::shared_ptr<const AVFrame> share(Frame frame) {
  return std::shared_ptr<const AVFrame>(frame.release(), [](const AVFrame* shared) {
    AVFrame* owned = const_cast<AVFrame*>(shared);
    av_frame_free(&owned);
  });
}

}  // namespace

SeekableVideoReader::~SeekableVideoReader() = default;

std::unique_ptr<SeekableVideoReader> SeekableVideoReader::open(const std::filesystem::path& path,
                                                               Capacity capacity) {
  std::unique_ptr<VideoDecoder> decoder = VideoDecoder::open(path);
  if (!decoder) return nullptr;
  decoder->startThreaded(frameThreads);
  std::unique_ptr<SeekableVideoReader> reader(new SeekableVideoReader());
  reader->capacity_ = capacity;
  reader->capacity_.behind = std::max<std::size_t>(capacity.behind, 1);
  reader->capacity_.ahead = std::max<std::size_t>(capacity.ahead, 1);
  reader->end_ = decoder->end();
  reader->width_ = decoder->width();
  reader->height_ = decoder->height();
  reader->decoder_ = std::move(decoder);
  if (!reader->decodeNext()) return nullptr;
  reader->firstTime_ = reader->cache_.front().time;
  return reader;
}

bool SeekableVideoReader::decodeNext() {
  if (atEnd_) return false;
  std::optional<DecodedFrame> decoded = decoder_->next();
  if (!decoded) {
    atEnd_ = true;
    return false;
  }
  ++decodedCount_;
  // Pictures that come out of order (a damaged stream) are left out, so the
  // cache stays sorted.
  if (!cache_.empty() && decoded->time <= cache_.back().time) return true;
  cache_.push_back({share(std::move(decoded->frame)), decoded->time});
  return true;
}

void SeekableVideoReader::dropBehind(std::size_t index) {
  if (index <= capacity_.behind) return;
  const std::size_t drop = index - capacity_.behind;
  cache_.erase(cache_.begin(), cache_.begin() + static_cast<std::ptrdiff_t>(drop));
  playhead_ = playhead_ >= drop ? playhead_ - drop : 0;
}

void SeekableVideoReader::decodeUntilAfter(double t, const std::stop_token& stop) {
  while (cache_.back().time <= t && !stop.stop_requested() && decodeNext()) {
    // Keep what stepping back needs: the pictures just before t.
    std::size_t atOrBefore = cache_.size() - 1;
    if (cache_.back().time > t) --atOrBefore;
    dropBehind(atOrBefore);
  }
}

void SeekableVideoReader::seekTo(double t, const std::stop_token& stop) {
  // A demuxer finds keyframes by decoding time and may land after a target
  // that a reordered picture precedes: go back further until the first
  // picture decoded lies at or before t.
  double target = t;
  for (double step = 1.0;; step *= 2) {
    cache_.clear();
    atEnd_ = false;
    playhead_ = 0;
    if (target <= firstTime_) {
      decoder_->rewind();
    } else {
      decoder_->seek(target);
    }
    if (decodeNext() && (cache_.front().time <= t || target <= firstTime_)) break;
    if (target <= firstTime_) break;
    target = std::max(firstTime_, t - step);
  }
  if (cache_.empty()) return;
  decodeUntilAfter(t, stop);
}

VideoPicture SeekableVideoReader::answer(double t) {
  const auto after =
      std::upper_bound(cache_.begin(), cache_.end(), t,
                       [](double time, const Entry& entry) { return time < entry.time; });
  const std::size_t index =
      after == cache_.begin() ? 0 : static_cast<std::size_t>(after - cache_.begin()) - 1;
  playhead_ = index;
  const Entry& entry = cache_[index];
  const double until =
      index + 1 < cache_.size() ? cache_[index + 1].time : std::numeric_limits<double>::infinity();
  VideoPicture picture{entry.frame, entry.time, until};
  dropBehind(index);
  return picture;
}

VideoPicture SeekableVideoReader::pictureAt(double t, std::stop_token stop) {
  if (std::isnan(t)) t = firstTime_;
  const bool cacheStartsAtFirst = !cache_.empty() && cache_.front().time == firstTime_;
  const bool reachesBack =
      !cache_.empty() && (cache_.front().time <= t || (cacheStartsAtFirst && t < firstTime_));
  if (!reachesBack) {
    seekTo(t, stop);
  } else if (t >= cache_.back().time && !atEnd_) {
    const double back = cache_.back().time;
    bool decodeOn = t - back <= kDecodeOnReach;
    if (!decodeOn) {
      const std::optional<double> keyframe = decoder_->keyframeAtOrBefore(t);
      decodeOn = keyframe ? *keyframe <= back : t - back <= kUnindexedReach;
    }
    if (decodeOn) {
      decodeUntilAfter(t, stop);
    } else {
      seekTo(t, stop);
    }
  }
  if (cache_.empty()) {
    // The file ended at a seek beyond its pictures: start again from the
    // beginning, which holds at least the first picture.
    seekTo(firstTime_, stop);
    if (cache_.empty()) throw MediaError("read", "the video's pictures cannot be read again");
    decodeUntilAfter(t, stop);
  }
  return answer(t);
}

bool SeekableVideoReader::readAhead() {
  if (atEnd_ || cache_.empty()) return false;
  if (cache_.size() - 1 - playhead_ >= capacity_.ahead) return false;
  return decodeNext();
}

}  // namespace brimlet::media
