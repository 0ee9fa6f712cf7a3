#include "render/event_timeline.h"

#include <algorithm>
#include <limits>

#include "render/recording_checks.h"

namespace brimlet {
namespace {

constexpr double kLongGap = 0.1;
constexpr double kGapTravel = 1.0 / 60.0;

// How far from sample i to sample i+1 a query at t lies, with the
// hold-then-move rule for long gaps.
double fraction(double t, double t0, double t1) {
  if (t1 - t0 > kLongGap) t0 = t1 - kGapTravel;
  if (t1 <= t0) return 1;
  const double f = (t - t0) / (t1 - t0);
  if (f <= 0) return 0;
  return std::min(f, 1.0);
}

}  // namespace

EventTimeline::EventTimeline(const RecordingMeta& meta, std::vector<InputEvent> recorded) {
  checkRenderableMeta(meta);
  sortEventsByTime(recorded);
  sourceSize = QSizeF(static_cast<double>(meta.videoWidth), static_cast<double>(meta.videoHeight));
  pixelsPerPoint = meta.pointPixelScale;
  fixedArea = QRectF(meta.captureRect.x, meta.captureRect.y, meta.captureRect.width,
                     meta.captureRect.height);

  if (meta.source.kind == RecordingMeta::Source::Kind::window) {
    for (const InputEvent& event : recorded) {
      if (event.kind != InputEvent::Kind::window || !event.x || !event.y || !event.width ||
          !event.height || !(*event.width > 0) || !(*event.height > 0)) {
        continue;
      }
      areas.push_back({event.t, QRectF(*event.x, *event.y, *event.width, *event.height)});
      areaTimes.push_back(event.t);
    }
  }

  for (const InputEvent& event : recorded) {
    if (event.kind == InputEvent::Kind::window || !event.x || !event.y) continue;
    positions.push_back({event.t, QPointF(*event.x, *event.y)});
    positionTimes.push_back(event.t);
  }

  for (const InputEvent& event : recorded) {
    if (event.kind == InputEvent::Kind::cursor && event.cursorID) {
      cursorChanges.push_back({event.t, *event.cursorID});
      cursorTimes.push_back(event.t);
    }
  }

  bool pressing = false;
  double pressStart = 0;
  for (const InputEvent& event : recorded) {
    if (event.button != 0) continue;
    if (event.kind == InputEvent::Kind::mouseDown) {
      pressing = true;
      pressStart = event.t;
    } else if (event.kind == InputEvent::Kind::mouseUp && pressing) {
      presses.push_back({pressStart, event.t});
      pressing = false;
    }
  }
  if (pressing) presses.push_back({pressStart, std::numeric_limits<double>::infinity()});

  events = std::move(recorded);
  for (InputEvent& event : events) {
    if (event.kind == InputEvent::Kind::window || !event.x || !event.y) continue;
    const QPointF converted =
        toSource(QPointF(*event.x, *event.y), area(event.t).value_or(fixedArea));
    event.x = converted.x();
    event.y = converted.y();
  }
}

std::size_t EventTimeline::lastIndex(std::span<const double> times, double t) {
  if (times.size() < 2) return 0;
  std::size_t lo = 0;
  std::size_t hi = times.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (times[mid] <= t) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

QPointF EventTimeline::position(double t) const {
  if (t <= positions.front().t) return positions.front().p;
  const std::size_t i = lastIndex(positionTimes, t);
  if (i + 1 >= positions.size()) return positions[i].p;
  const Position& a = positions[i];
  const Position& b = positions[i + 1];
  const double f = fraction(t, a.t, b.t);
  return a.p + f * (b.p - a.p);
}

std::optional<QRectF> EventTimeline::area(double t) const {
  if (areas.empty() || t < areas.front().t) return std::nullopt;
  const std::size_t i = lastIndex(areaTimes, t);
  if (i + 1 >= areas.size()) return areas[i].rect;
  const QRectF& a = areas[i].rect;
  const QRectF& b = areas[i + 1].rect;
  const double f = fraction(t, areas[i].t, areas[i + 1].t);
  return QRectF(a.x() + f * (b.x() - a.x()), a.y() + f * (b.y() - a.y()),
                a.width() + f * (b.width() - a.width()),
                a.height() + f * (b.height() - a.height()));
}

QPointF EventTimeline::cursorPoint(double t) const {
  if (positions.empty()) return QPointF(sourceSize.width() * 0.5, sourceSize.height() * 0.5);
  return toSource(position(t), area(t).value_or(fixedArea));
}

std::vector<EventTimeline::Click> EventTimeline::clicks() const {
  std::vector<Click> out;
  for (const InputEvent& event : events) {
    if (event.kind == InputEvent::Kind::mouseDown && event.x && event.y) {
      out.push_back({event.t, QPointF(*event.x, *event.y)});
    }
  }
  return out;
}

QPointF EventTimeline::toSource(QPointF point, const QRectF& a) const {
  const double s = std::min(sourceSize.width() / a.width(), sourceSize.height() / a.height());
  return QPointF((point.x() - a.x()) * s, (point.y() - a.y()) * s);
}

}  // namespace brimlet
