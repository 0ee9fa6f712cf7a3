#pragma once

// The rules every lane of the timeline shares for adding a block at the playhead and for telling
// whether a block can be split there. The lists are sorted by start and free of overlaps.

#include <QUuid>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/time_span.h"

namespace brimlet {

// The longest block added at the playhead.
inline constexpr double newBlockLength = 2;

// Where a block added at time t goes: its index in the list and its end.
struct NewBlockRange {
  std::size_t index = 0;
  double end = 0;

  bool operator==(const NewBlockRange&) const = default;
};

// None when t lies inside a block (its start included, its end not), before 0, or less than
// minimumSpanLength before the next block or the end of the take. Otherwise the block ends at the
// next block's start, the take's end or t + newBlockLength, whichever comes first.
template <TimeSpan S>
std::optional<NewBlockRange> newBlockRange(const std::vector<S>& spans, double t, double duration) {
  for (const S& span : spans) {
    if (span.start <= t && t < span.end) return std::nullopt;
  }
  NewBlockRange range{spans.size(), duration};
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].start > t) {
      range = {i, spans[i].start};
      break;
    }
  }
  if (t < 0) return std::nullopt;
  range.end = std::min(range.end, t + newBlockLength);
  if (range.end - t < minimumSpanLength) return std::nullopt;
  return range;
}

// Inserts a new block (makeSpan) at t by newBlockRange; returns its id, or none when there is no
// room, leaving the list as it was.
template <SplittableSpan S>
std::optional<QUuid> insertSpanAt(std::vector<S>& spans, double t, double duration) {
  const std::optional<NewBlockRange> range = newBlockRange(spans, t, duration);
  if (!range) return std::nullopt;
  S span = makeSpan<S>(t, range->end);
  const QUuid id = span.id;
  spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(range->index), std::move(span));
  return id;
}

// Whether splitSpanAt(spans, t) would split a block.
template <TimeSpan S>
bool hasSplittableSpan(const std::vector<S>& spans, double t) {
  for (const S& span : spans) {
    if (span.start + minimumSpanLength <= t && t <= span.end - minimumSpanLength) return true;
  }
  return false;
}

}  // namespace brimlet
