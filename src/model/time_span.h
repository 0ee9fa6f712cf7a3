#pragma once

// Blocks on the editor's timeline, and the operations every lane shares. A
// block is a stretch of the source timeline (seconds, before any cut or speed
// change) with an id that survives edits. Nothing in a block keeps
// start < end or an order among blocks: the operations below keep lists tidy,
// and all of them but `normalizeSpans` expect a list sorted by start.

#include <QUuid>
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "model/json_coding.h"

namespace brimlet {

// The shortest block an edge drag leaves, and the margin a split keeps from
// both ends of a block.
inline constexpr double minimumSpanLength = 0.5;

template <class S>
concept TimeSpan = std::copyable<S> && requires(S span, const S& constSpan) {
  { constSpan.id } -> std::convertible_to<QUuid>;
  { span.start } -> std::same_as<double&>;
  { span.end } -> std::same_as<double&>;
};

// A block kind whose default value holds the new-block value of every field
// besides id, start and end.
template <class S>
concept SplittableSpan = TimeSpan<S> && std::default_initializable<S>;

// A copy with a fresh random id running from t to this block's end.
template <SplittableSpan S>
S splitCopy(const S& span, double t) {
  S copy = span;
  copy.id = QUuid::createUuid();
  copy.start = t;
  return copy;
}

// A new block with a fresh random id over [start, end].
template <SplittableSpan S>
S makeSpan(double start, double end) {
  S span{};
  span.id = QUuid::createUuid();
  span.start = start;
  span.end = end;
  return span;
}

// Sorted by start (stable), each start raised to the previous kept end (and
// so to 0), each end cut at `duration`, blocks left empty dropped. Fields other
// than start and end are kept; kept blocks may be arbitrarily short.
template <TimeSpan S>
std::vector<S> normalizeSpans(std::vector<S> spans, double duration) {
  std::stable_sort(spans.begin(), spans.end(),
                   [](const S& a, const S& b) { return a.start < b.start; });
  std::vector<S> kept;
  kept.reserve(spans.size());
  double previousEnd = 0;
  for (S& span : spans) {
    if (span.start <= previousEnd) span.start = previousEnd;
    if (duration < span.end) span.end = duration;
    if (span.end > span.start) {
      previousEnd = span.end;
      kept.push_back(std::move(span));
    }
  }
  return kept;
}

// The free range (lower, upper) of the block at `index`: from its left
// neighbour's end (or 0) to its right neighbour's start (or `duration`), with
// upper never below lower.
template <TimeSpan S>
std::pair<double, double> spanBounds(const std::vector<S>& spans, std::size_t index,
                                     double duration) {
  const double lower = index == 0 ? 0.0 : spans[index - 1].end;
  double upper = index + 1 < spans.size() ? spans[index + 1].start : duration;
  if (upper < lower) upper = lower;
  return {lower, upper};
}

namespace detail {
template <TimeSpan S>
std::optional<std::size_t> spanIndex(const std::vector<S>& spans, const QUuid& id) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].id == id) return i;
  }
  return std::nullopt;
}
}  // namespace detail

// Moves the first block with `id` to start near `newStart`, keeping its
// length, inside its free range; a block longer than that range starts at the
// range's lower end. An unknown id changes nothing.
template <TimeSpan S>
void moveSpan(std::vector<S>& spans, const QUuid& id, double newStart, double duration) {
  const auto index = detail::spanIndex(spans, id);
  if (!index) return;
  const auto [lower, upper] = spanBounds(spans, *index, duration);
  S& span = spans[*index];
  const double length = span.end - span.start;
  const double start = std::max(lower, std::min(newStart, upper - length));
  span.start = start;
  span.end = start + length;
}

// Moves the start edge of the first block with `id`, leaving at least
// minimumSpanLength unless the left neighbour's end is nearer.
template <TimeSpan S>
void setSpanStart(std::vector<S>& spans, const QUuid& id, double newStart, double duration) {
  const auto index = detail::spanIndex(spans, id);
  if (!index) return;
  const double lower = spanBounds(spans, *index, duration).first;
  S& span = spans[*index];
  span.start = std::max(lower, std::min(newStart, span.end - minimumSpanLength));
}

// Moves the end edge of the first block with `id`, leaving at least
// minimumSpanLength unless the right neighbour's start is nearer.
template <TimeSpan S>
void setSpanEnd(std::vector<S>& spans, const QUuid& id, double newEnd, double duration) {
  const auto index = detail::spanIndex(spans, id);
  if (!index) return;
  const double upper = spanBounds(spans, *index, duration).second;
  S& span = spans[*index];
  span.end = std::min(upper, std::max(newEnd, span.start + minimumSpanLength));
}

// Splits the first block that has at least minimumSpanLength on both sides of
// t: it ends at t and its `splitCopy` follows it. Returns the new block's id,
// or none when no block can be split there.
template <SplittableSpan S>
std::optional<QUuid> splitSpanAt(std::vector<S>& spans, double t) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].start + minimumSpanLength <= t && t <= spans[i].end - minimumSpanLength) {
      S copy = splitCopy(spans[i], t);
      const QUuid id = copy.id;
      spans[i].end = t;
      spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(copy));
      return id;
    }
  }
  return std::nullopt;
}

// JSON members every block shares: "id" (a missing or null id reads as a
// fresh random one), "start" and "end" (required numbers).
QUuid decodeSpanId(const Decoder& object);

template <TimeSpan S>
void decodeSpanBase(const Decoder& object, S& span) {
  object.expectObject();
  span.id = decodeSpanId(object);
  span.start = object.required<double>("start");
  span.end = object.required<double>("end");
}

// An object with "id" in upper-case text, "start" and "end".
JsonValue encodeSpanBase(const QUuid& id, double start, double end);

}  // namespace brimlet
