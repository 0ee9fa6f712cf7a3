#include "media/composition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brimlet::media {

namespace {

// round(value * numerator / denominator) for non-negative operands, without
// overflow for the lengths of any take.
std::int64_t scaleTicks(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return 0;
  const long double exact =
      static_cast<long double>(value) * numerator / static_cast<long double>(denominator);
  return static_cast<std::int64_t>(std::llround(exact));
}

}  // namespace

std::int64_t ticksFromSeconds(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * audioTicksPerSecond));
}

double secondsFromTicks(std::int64_t ticks) {
  return static_cast<double>(ticks) / audioTicksPerSecond;
}

double CompositionSegment::rate() const {
  if (target.duration <= 0) return 1;
  return static_cast<double>(sourceRange.duration) / static_cast<double>(target.duration);
}

std::int64_t CompositionTrack::duration() const {
  return segments_.empty() ? 0 : segments_.back().target.end();
}

std::size_t CompositionTrack::splitAt(std::int64_t time) {
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    CompositionSegment& segment = segments_[i];
    if (segment.target.start >= time) return i;
    if (segment.target.end() <= time) continue;
    const std::int64_t head = time - segment.target.start;
    CompositionSegment tail = segment;
    std::int64_t sourceHead = 0;
    if (!segment.isEmpty()) {
      sourceHead = scaleTicks(head, segment.sourceRange.duration, segment.target.duration);
    }
    segment.target.duration = head;
    tail.target = TickRange{time, tail.target.duration - head};
    if (!segment.isEmpty()) {
      segment.sourceRange.duration = sourceHead;
      tail.sourceRange.start += sourceHead;
      tail.sourceRange.duration -= sourceHead;
    }
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
    return i + 1;
  }
  return segments_.size();
}

void CompositionTrack::insertSegment(CompositionSegment segment) {
  const std::int64_t at = segment.target.start;
  const std::int64_t length = segment.target.duration;
  if (at < 0 || length < 0 || segment.sourceRange.start < 0 || segment.sourceRange.duration < 0) {
    throw std::invalid_argument("a composition time range cannot be negative");
  }
  if (length == 0) return;
  const std::int64_t end = duration();
  if (at > end) {
    segments_.push_back(CompositionSegment{TickRange{end, at - end}, std::nullopt, {}});
  }
  const std::size_t index = splitAt(at);
  for (std::size_t i = index; i < segments_.size(); ++i) segments_[i].target.start += length;
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), std::move(segment));
}

void CompositionTrack::insertTimeRange(const std::filesystem::path& source, TickRange sourceRange,
                                       std::int64_t at) {
  insertSegment(CompositionSegment{TickRange{at, sourceRange.duration}, source, sourceRange});
}

void CompositionTrack::insertEmptyTimeRange(TickRange range) {
  insertSegment(CompositionSegment{range, std::nullopt, {}});
}

void CompositionTrack::removeTimeRange(TickRange range) {
  const std::int64_t start = std::max<std::int64_t>(range.start, 0);
  const std::int64_t end = std::min(range.end(), duration());
  if (end <= start) return;
  const std::size_t first = splitAt(start);
  const std::size_t last = splitAt(end);
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(first),
                  segments_.begin() + static_cast<std::ptrdiff_t>(last));
  for (std::size_t i = first; i < segments_.size(); ++i) segments_[i].target.start -= end - start;
}

void CompositionTrack::scaleTimeRange(TickRange range, std::int64_t newDuration) {
  const std::int64_t start = std::max<std::int64_t>(range.start, 0);
  const std::int64_t end = range.end();
  if (end <= start || newDuration < 0 || start >= duration()) return;
  splitAt(start);
  splitAt(end);
  const std::int64_t length = end - start;
  const auto map = [&](std::int64_t time) {
    if (time <= start) return time;
    if (time >= end) return time - length + newDuration;
    return start + scaleTicks(time - start, newDuration, length);
  };
  std::vector<CompositionSegment> scaled;
  scaled.reserve(segments_.size());
  for (CompositionSegment& segment : segments_) {
    const std::int64_t newStart = map(segment.target.start);
    const std::int64_t newEnd = map(segment.target.end());
    if (newEnd <= newStart) continue;
    segment.target = TickRange{newStart, newEnd - newStart};
    scaled.push_back(std::move(segment));
  }
  segments_ = std::move(scaled);
}

CompositionTrack& Composition::addTrack() {
  tracks_.emplace_back(nextTrackID_++);
  return tracks_.back();
}

CompositionTrack* Composition::track(std::int32_t trackID) {
  for (CompositionTrack& candidate : tracks_) {
    if (candidate.trackID() == trackID) return &candidate;
  }
  return nullptr;
}

std::int64_t Composition::duration() const {
  std::int64_t longest = 0;
  for (const CompositionTrack& track : tracks_) longest = std::max(longest, track.duration());
  return longest;
}

void Composition::removeTimeRange(TickRange range) {
  for (CompositionTrack& track : tracks_) track.removeTimeRange(range);
}

void Composition::scaleTimeRange(TickRange range, std::int64_t duration) {
  for (CompositionTrack& track : tracks_) track.scaleTimeRange(range, duration);
}

}  // namespace brimlet::media
