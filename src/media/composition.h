#pragma once

// A composition of sound: tracks of segments, each a stretch of a source file
// placed on the composition's timeline, the stand-in for a platform's mutable
// composition. Times are integer ticks of 48,000 a second, so that cutting and
// scaling never drift. A segment whose timeline length differs from its
// source length plays its source at the changed speed with the pitch kept.
// Plain values: used from one thread at a time, copied freely.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

namespace brimlet::media {

inline constexpr std::int64_t audioTicksPerSecond = 48000;

// Seconds to ticks, rounding halves away from zero.
std::int64_t ticksFromSeconds(double seconds);
double secondsFromTicks(std::int64_t ticks);

// A stretch [start, start + duration) of a timeline, in ticks.
struct TickRange {
  std::int64_t start = 0;
  std::int64_t duration = 0;

  std::int64_t end() const { return start + duration; }
  bool operator==(const TickRange&) const = default;
};

struct CompositionSegment {
  // Where the segment lies on the composition's timeline.
  TickRange target;
  // The file whose sound plays; none for an empty (silent) segment.
  std::optional<std::filesystem::path> source;
  // The stretch of the file that plays, in ticks of the file's own time.
  TickRange sourceRange;

  // Source ticks per timeline tick: above 1 when sped up.
  double rate() const;
  bool isEmpty() const { return !source.has_value(); }
  bool operator==(const CompositionSegment&) const = default;
};

// One track: segments in timeline order, touching and never overlapping,
// starting at 0 (a track that starts later begins with an empty segment).
class CompositionTrack {
 public:
  explicit CompositionTrack(std::int32_t trackID) : trackID_(trackID) {}

  std::int32_t trackID() const { return trackID_; }
  const std::vector<CompositionSegment>& segments() const { return segments_; }
  std::int64_t duration() const;

  // Inserts the file's range at `at`, moving whatever lies at or after `at`
  // later by the range's length; a gap up to `at` becomes an empty segment.
  // Throws std::invalid_argument for a negative time or length.
  void insertTimeRange(const std::filesystem::path& source, TickRange sourceRange, std::int64_t at);
  // Inserts silence over the range, moving later content later.
  void insertEmptyTimeRange(TickRange range);
  // Takes the range out, moving later content earlier.
  void removeTimeRange(TickRange range);
  // Plays the range in `duration` ticks instead, moving later content.
  void scaleTimeRange(TickRange range, std::int64_t duration);

  bool operator==(const CompositionTrack&) const = default;

 private:
  // Splits the segment that spans `time` so that a segment boundary lies
  // there; returns the index of the first segment at or after `time`.
  std::size_t splitAt(std::int64_t time);
  void insertSegment(CompositionSegment segment);

  std::int32_t trackID_;
  std::vector<CompositionSegment> segments_;
};

class Composition {
 public:
  // A new empty track with the next free ID (IDs start at 1). The reference
  // stays valid while the composition lives.
  CompositionTrack& addTrack();

  const std::deque<CompositionTrack>& tracks() const { return tracks_; }
  CompositionTrack* track(std::int32_t trackID);
  // The longest track's duration.
  std::int64_t duration() const;

  // Applied to every track.
  void removeTimeRange(TickRange range);
  void scaleTimeRange(TickRange range, std::int64_t duration);

 private:
  std::deque<CompositionTrack> tracks_;
  std::int32_t nextTrackID_ = 1;
};

}  // namespace brimlet::media
