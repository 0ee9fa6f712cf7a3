#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/input_event.h"
#include "model/recording_meta.h"

namespace brimlet {

// The recorded input of one take, asked by time: where the cursor was, which
// area was captured, which cursor image showed, when the left button was held
// and where the clicks were. Answers are in source coordinates: pixels of the
// screen video, origin top-left, y downwards. Built once per render plan and
// then only read, from any thread.
class EventTimeline {
 public:
  struct Position {
    double t = 0;
    QPointF p;  // screen points
    bool operator==(const Position&) const = default;
  };
  struct Area {
    double t = 0;
    QRectF rect;  // screen points
    bool operator==(const Area&) const = default;
  };
  struct CursorChange {
    double t = 0;
    std::int64_t id = 0;
    bool operator==(const CursorChange&) const = default;
  };
  // The left button held from `down` up to `up` (infinity when never let go).
  struct Press {
    double down = 0;
    double up = 0;
    bool operator==(const Press&) const = default;
  };
  struct Click {
    double t = 0;
    QPointF point;  // source coordinates
    bool operator==(const Click&) const = default;
  };

  // Throws InvalidRecordingError (render/recording_checks.h) for a meta whose
  // sizes or duration cannot be rendered; otherwise never fails.
  EventTimeline(const RecordingMeta& meta, std::vector<InputEvent> events);

  // The last index whose time is at or before t; 0 before the first time or
  // for fewer than two entries.
  static std::size_t lastIndex(std::span<const double> times, double t);

  // The cursor in screen points, holding still across gaps of more than 0.1 s
  // until the last 1/60 s. Requires at least one entry in `positions`.
  QPointF position(double t) const;
  // The captured-window rectangle in screen points; none before the first
  // window event and for display takes.
  std::optional<QRectF> area(double t) const;
  // The cursor in source coordinates; the centre of the video without samples.
  QPointF cursorPoint(double t) const;
  // Every mouse-down of any button that has a position, in time order.
  std::vector<Click> clicks() const;

  // Sorted by time, positions converted to source coordinates; window events
  // keep their screen points.
  std::vector<InputEvent> events;
  QSizeF sourceSize;
  double pixelsPerPoint = 1;
  std::vector<Position> positions;
  std::vector<double> positionTimes;
  std::vector<Area> areas;
  std::vector<double> areaTimes;
  QRectF fixedArea;
  std::vector<CursorChange> cursorChanges;
  std::vector<double> cursorTimes;
  std::vector<Press> presses;

 private:
  // Source pixels of a screen point inside area `a`.
  QPointF toSource(QPointF point, const QRectF& a) const;
};

}  // namespace brimlet
